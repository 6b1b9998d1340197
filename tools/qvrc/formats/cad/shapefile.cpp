// ESRI Shapefiles: the main file (.shp) and its index (.shx) share a
// 100-byte header (a file code, the length in 16-bit words, the version and
// the shape type, big- and little-endian mixed, then the bounding box);
// their records are walked and counted.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/cad/cad.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct LeDouble {
    Le64 bits;
    double Value() const {
        uint64_t raw = bits.Value();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
};
struct ShapeHeader {
    Be32 fileCode, unused[5], fileLength;  // the length in 16-bit words
    Le32 version, shapeType;
    LeDouble xMin, yMin, xMax, yMax, zMin, zMax, mMin, mMax;
};
static_assert(offsetof(ShapeHeader, fileLength) == 24 && offsetof(ShapeHeader, xMin) == 36);
static_assert(sizeof(ShapeHeader) == 100);
struct ShapeRecordHeader {  // in the .shp; its content, the shape type first, follows
    Be32 number, contentLength;
};
struct ShapeIndexRecord {  // in the .shx: where each .shp record lies
    Be32 offset, contentLength;
};
static_assert(sizeof(ShapeRecordHeader) == 8 && sizeof(ShapeIndexRecord) == 8);
constexpr uint32_t SHAPE_FILE_CODE = 9994, SHAPE_VERSION = 1000;
constexpr uint64_t WORD = 2;
constexpr uint64_t SHAPE_RECORD_LIMIT = 10000000;

const char* ShapeTypeName(uint32_t type) {
    switch (type) {
        case 0:
            return "null shapes";
        case 1:
            return "points";
        case 3:
            return "polylines";
        case 5:
            return "polygons";
        case 8:
            return "multipoints";
        case 11:
            return "points with Z";
        case 13:
            return "polylines with Z";
        case 15:
            return "polygons with Z";
        case 18:
            return "multipoints with Z";
        case 21:
            return "points with M";
        case 23:
            return "polylines with M";
        case 25:
            return "polygons with M";
        case 28:
            return "multipoints with M";
        case 31:
            return "multipatches";
        default:
            return nullptr;
    }
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// An index holds one 8-byte record for each shape, the first right after
// the header, each further on than the last.
bool IsIndex(Reader& file, uint64_t length) {
    ShapeIndexRecord first;
    return length > sizeof(ShapeHeader) && (length - sizeof(ShapeHeader)) % sizeof first == 0 &&
           file.Read(sizeof(ShapeHeader), first) &&
           first.offset.Value() * WORD == sizeof(ShapeHeader);
}

// The .shp's records numbered from 1, each of a known type, ending where the
// file's length says; how many there are before the first that is not.
uint64_t WalkShapes(Reader& file, uint64_t length, Report& report) {
    uint64_t count = 0, at = sizeof(ShapeHeader);
    for (ShapeRecordHeader record; at < length && count < SHAPE_RECORD_LIMIT; ++count) {
        uint64_t content = file.Read(at, record) ? record.contentLength.Value() * WORD : 0;
        bool held = file.Has(at + sizeof record, content) && at + sizeof record + content <= length;
        if (record.number.Value() != count + 1 || content < sizeof(Le32) || !held ||
            !ShapeTypeName(file.U32(at + sizeof record))) {
            report.Problem("Shapefile record " + std::to_string(count + 1) + " at offset " +
                           std::to_string(at) +
                           (held ? " is damaged" : " runs past the end of the file"));
            return count;
        }
        at += sizeof record + content;
    }
    return count;
}

}  // namespace

bool IdentifyShapefile(Reader& file, Report& report) {
    ShapeHeader header;
    if (!file.Read(0, header) || header.fileCode.Value() != SHAPE_FILE_CODE ||
        header.version.Value() != SHAPE_VERSION)
        return false;
    for (const Be32& unused : header.unused)
        if (unused.Value() != 0) return false;
    const char* type = ShapeTypeName(header.shapeType.Value());
    if (!type) return false;
    uint64_t length = uint64_t(header.fileLength.Value()) * WORD;
    bool index = IsIndex(file, length);
    uint64_t records = index
                           ? (length - sizeof header) / sizeof(ShapeIndexRecord)
                           : WalkShapes(file, length < file.Size() ? length : file.Size(), report);
    std::string line = index ? "ESRI Shapefile index (.shx)" : "ESRI Shapefile (.shp)";
    line += ", " + Plural(records, "record") + " of " + type;
    report.Add(LineKind::Format, line);
    report.Add(LineKind::Detail,
               "bounds x " + Number(header.xMin.Value()) + " to " + Number(header.xMax.Value()) +
                   ", y " + Number(header.yMin.Value()) + " to " + Number(header.yMax.Value()));
    if (length != file.Size())
        report.Problem("Shapefile header states " + Plural(length, "byte") + ", the file holds " +
                       Plural(file.Size(), "byte"));
    return true;
}

}  // namespace qvrc
