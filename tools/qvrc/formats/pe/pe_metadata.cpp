/*
 * Finds the streams of a .NET image's metadata and works out where the cells of its tables lie.
 * ReadMetadata comes first and fills in the stream positions; ReadTables then takes the tables
 * stream and loads row counts, heap widths and the start of the rows. The stream does not state
 * row sizes, so the Tables methods derive them from SCHEMA, CODED and those counts on each call.
 * Check Fits before Cell, which does no range check of its own.
 */
#include "formats/pe/pe_metadata.h"

#include <algorithm>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {
namespace dotnet {
namespace {

constexpr size_t VERSION_LIMIT = 32;
constexpr uint32_t STREAM_LIMIT = 16;
constexpr uint32_t ROW_LIMIT = 0x00FFFFFF;  // a metadata token holds 24 bits of row

// The kinds of column: 0x00-0x3F an index into that table, then the coded
// indices of CODED in its order, then the fixed and heap columns.
enum Column : uint8_t {
    // The order from here to IMPLEMENTATION must match CODED, which is indexed by the distance
    // from this value: HAS_FIELD_MARSHAL, 0x43, picks entry 3.
    TYPE_DEF_OR_REF = 0x40,
    HAS_CONSTANT,
    HAS_CUSTOM_ATTRIBUTE,
    HAS_FIELD_MARSHAL,
    HAS_DECL_SECURITY,
    MEMBER_REF_PARENT,
    HAS_SEMANTICS,
    METHOD_DEF_OR_REF,
    MEMBER_FORWARDED,
    CUSTOM_ATTRIBUTE_TYPE,
    RESOLUTION_SCOPE,
    IMPLEMENTATION,
    U16 = 0x80,
    U32,
    STRING,
    GUID,
    BLOB,
};

constexpr uint8_t NO_TABLE = 0xFF;  // a tag that names no table

// Each coded index: its tag bits, and the table of each tag (II.24.2.6).
struct Coded {
    uint8_t tagBits;
    // The position is the tag, so unused tags need NO_TABLE to hold their place: in
    // CUSTOM_ATTRIBUTE_TYPE, METHOD_DEF must stay at 2.
    std::vector<uint8_t> tables;
};

const Coded CODED[] = {
    {2, {TYPE_DEF, TYPE_REF, TYPE_SPEC}},
    {2, {FIELD, PARAM, PROPERTY}},
    {5, {METHOD_DEF,        FIELD,         TYPE_REF,
         TYPE_DEF,          PARAM,         INTERFACE_IMPL,
         MEMBER_REF,        MODULE,        DECL_SECURITY,
         PROPERTY,          EVENT,         STAND_ALONE_SIG,
         MODULE_REF,        TYPE_SPEC,     ASSEMBLY,
         ASSEMBLY_REF,      FILE,          EXPORTED_TYPE,
         MANIFEST_RESOURCE, GENERIC_PARAM, GENERIC_PARAM_CONSTRAINT,
         METHOD_SPEC}},
    {1, {FIELD, PARAM}},
    {2, {TYPE_DEF, METHOD_DEF, ASSEMBLY}},
    {3, {TYPE_DEF, TYPE_REF, MODULE_REF, METHOD_DEF, TYPE_SPEC}},
    {1, {EVENT, PROPERTY}},
    {1, {METHOD_DEF, MEMBER_REF}},
    {1, {FIELD, METHOD_DEF}},
    {3, {NO_TABLE, NO_TABLE, METHOD_DEF, MEMBER_REF, NO_TABLE}},
    {2, {MODULE, MODULE_REF, ASSEMBLY_REF, TYPE_REF}},
    {2, {FILE, ASSEMBLY_REF, EXPORTED_TYPE}},
};

// Columns in file order, indexed by table number. A wrong column also shifts the tables behind it,
// as TableAt adds up the sizes of those before. Tables past the last entry cannot be located, but
// their row counts can still widen coded indices.
const std::vector<uint8_t> SCHEMA[TABLES_KNOWN] = {
    /* 0x00 Module */ {U16, STRING, GUID, GUID, GUID},
    /* 0x01 TypeRef */ {RESOLUTION_SCOPE, STRING, STRING},
    /* 0x02 TypeDef */ {U32, STRING, STRING, TYPE_DEF_OR_REF, FIELD, METHOD_DEF},
    /* 0x03 FieldPtr */ {FIELD},
    /* 0x04 Field */ {U16, STRING, BLOB},
    /* 0x05 MethodPtr */ {METHOD_DEF},
    /* 0x06 MethodDef */ {U32, U16, U16, STRING, BLOB, PARAM},
    /* 0x07 ParamPtr */ {PARAM},
    /* 0x08 Param */ {U16, U16, STRING},
    /* 0x09 InterfaceImpl */ {TYPE_DEF, TYPE_DEF_OR_REF},
    /* 0x0A MemberRef */ {MEMBER_REF_PARENT, STRING, BLOB},
    /* 0x0B Constant */ {U16, HAS_CONSTANT, BLOB},
    /* 0x0C CustomAttribute */ {HAS_CUSTOM_ATTRIBUTE, CUSTOM_ATTRIBUTE_TYPE, BLOB},
    /* 0x0D FieldMarshal */ {HAS_FIELD_MARSHAL, BLOB},
    /* 0x0E DeclSecurity */ {U16, HAS_DECL_SECURITY, BLOB},
    /* 0x0F ClassLayout */ {U16, U32, TYPE_DEF},
    /* 0x10 FieldLayout */ {U32, FIELD},
    /* 0x11 StandAloneSig */ {BLOB},
    /* 0x12 EventMap */ {TYPE_DEF, EVENT},
    /* 0x13 EventPtr */ {EVENT},
    /* 0x14 Event */ {U16, STRING, TYPE_DEF_OR_REF},
    /* 0x15 PropertyMap */ {TYPE_DEF, PROPERTY},
    /* 0x16 PropertyPtr */ {PROPERTY},
    /* 0x17 Property */ {U16, STRING, BLOB},
    /* 0x18 MethodSemantics */ {U16, METHOD_DEF, HAS_SEMANTICS},
    /* 0x19 MethodImpl */ {TYPE_DEF, METHOD_DEF_OR_REF, METHOD_DEF_OR_REF},
    /* 0x1A ModuleRef */ {STRING},
    /* 0x1B TypeSpec */ {BLOB},
    /* 0x1C ImplMap */ {U16, MEMBER_FORWARDED, STRING, MODULE_REF},
    /* 0x1D FieldRVA */ {U32, FIELD},
    /* 0x1E EncLog */ {U32, U32},
    /* 0x1F EncMap */ {U32},
    /* 0x20 Assembly */ {U32, U16, U16, U16, U16, U32, BLOB, STRING, STRING},
    /* 0x21 AssemblyProcessor */ {U32},
    /* 0x22 AssemblyOS */ {U32, U32, U32},
    /* 0x23 AssemblyRef */ {U16, U16, U16, U16, U32, BLOB, STRING, STRING, BLOB},
    /* 0x24 AssemblyRefProcessor */ {U32, ASSEMBLY_REF},
    /* 0x25 AssemblyRefOS */ {U32, U32, U32, ASSEMBLY_REF},
    /* 0x26 File */ {U32, STRING, BLOB},
    /* 0x27 ExportedType */ {U32, U32, STRING, STRING, IMPLEMENTATION},
    /* 0x28 ManifestResource */ {U32, U32, STRING, IMPLEMENTATION},
};

std::string Text(TextPolicy texts, Reader& file, uint64_t at, size_t limit) {
    return Printable(texts, TextBeforeNul(file, at, limit + 1), limit);
}

}  // namespace

uint32_t Tables::ColumnSize(uint8_t column) const {
    if (column < TABLE_BITS) return rows[column] > 0xFFFF ? 4 : 2;
    if (column == U16) return 2;
    if (column == U32) return 4;
    if (column == STRING) return heapSizes & pe::HEAP_STRINGS_WIDE ? 4 : 2;
    if (column == GUID) return heapSizes & pe::HEAP_GUID_WIDE ? 4 : 2;
    if (column == BLOB) return heapSizes & pe::HEAP_BLOB_WIDE ? 4 : 2;
    const Coded& coded = CODED[column - TYPE_DEF_OR_REF];
    uint32_t most = 0;
    for (uint8_t t : coded.tables)
        if (t != NO_TABLE) most = std::max(most, rows[t]);
    // The tag takes its bits out of the 16, and the largest target table decides: with 5 tag bits,
    // 2047 rows still fit two bytes and 2048 need four.
    return most < (1u << (16 - coded.tagBits)) ? 2 : 4;
}

uint32_t Tables::RowSize(uint8_t table) const {
    uint32_t size = 0;
    for (uint8_t column : SCHEMA[table]) size += ColumnSize(column);
    return size;
}

// Tables lie back to back in number order, so the start is firstRow plus the size of the earlier
// ones. With one Module row of 10 bytes and ten TypeRef rows of 6, TypeDef starts at firstRow +
// 70. Zero means no known layout.
uint64_t Tables::TableAt(uint8_t table) const {
    if (table >= TABLES_KNOWN) return 0;
    uint64_t at = firstRow;
    for (uint8_t t = 0; t < table; ++t) at += uint64_t(rows[t]) * RowSize(t);
    return at;
}

bool Tables::Fits(uint8_t table) const {
    uint64_t at = TableAt(table);
    return at != 0 && at <= end && uint64_t(rows[table]) * RowSize(table) <= end - at;
}

// Here row counts from zero, while row numbers stored in metadata count from one, so subtract one
// from a stored number first. The table must be below TABLES_KNOWN and the index within its
// columns.
uint32_t Tables::Cell(Reader& file, uint8_t table, uint32_t row, size_t index) const {
    uint64_t at = TableAt(table) + uint64_t(row) * RowSize(table);
    for (size_t i = 0; i < index; ++i) at += ColumnSize(SCHEMA[table][i]);
    return ColumnSize(SCHEMA[table][index]) == 4 ? file.U32(at) : file.U16(at);
}

// Returns the table a cell's value points to and leaves the row number as stored. Ask for index
// columns only; a fixed or heap column would look past the end of CODED.
uint8_t Tables::CodedTable(uint8_t table, size_t index, uint32_t value, uint32_t& row) const {
    uint8_t column = SCHEMA[table][index];
    row = 0;
    if (column < TABLE_BITS) return row = value, column;
    const Coded& coded = CODED[column - TYPE_DEF_OR_REF];
    // For TYPE_DEF_OR_REF, 0x0D has tag 1 and row 3, so row 3 of TypeRef; tag 3 names no table and
    // leaves row at 0.
    uint32_t tag = value & ((1u << coded.tagBits) - 1);
    if (tag >= coded.tables.size()) return NO_TABLE;
    row = value >> coded.tagBits;
    return coded.tables[tag];
}

bool ReadMetadata(Reader& file, const PeImage& image, Metadata& metadata, Report& report) {
    const pe::DataDirectory& where = image.clrHeader.metaData;
    uint64_t root;
    pe::MetadataRoot header;
    uint32_t size = where.size.Value();
    if (!image.RvaToOffset(where.virtualAddress.Value(), size, root) || !file.Read(root, header) ||
        header.signature.Value() != pe::METADATA_SIGNATURE) {
        report.Problem(".NET metadata root not found");
        return false;
    }
    uint32_t versionLength = header.versionLength.Value();
    if (versionLength > 255 || versionLength + sizeof header > size) {
        report.Problem(".NET metadata version string too long");
        return false;
    }
    metadata.runtime = Text(report.texts, file, root + sizeof header,
                            std::min<size_t>(versionLength, VERSION_LIMIT));
    // Moves by the full stored length, not by the shortened text, because the stream count comes
    // after the whole field.
    uint64_t at = root + sizeof header + versionLength;
    pe::MetadataRootTail tail;
    file.Read(at, tail);
    at += sizeof tail;
    for (uint32_t i = 0; i < std::min<uint32_t>(tail.streams.Value(), STREAM_LIMIT); ++i) {
        pe::StreamHeader stream;
        if (!file.Read(at, stream)) break;
        std::string name = Text(report.texts, file, at + sizeof stream, 16);
        // The name takes up its NUL and the padding to four bytes: "#~" fills 4, "#Strings" 12.
        at += sizeof stream + (name.size() + 4) / 4 * 4;
        // Summed in 64 bits so that two large fields cannot wrap around and pass. A stream that
        // fails is skipped and the result is still true, so true does not mean that a given stream
        // was found.
        if (uint64_t(stream.offset.Value()) + stream.size.Value() > size) {
            report.Problem(".NET metadata stream " + name + " lies outside the metadata");
            continue;
        }
        Stream found{root + stream.offset.Value(), stream.size.Value()};
        if (name == "#~" || name == "#-") metadata.tables = found;
        if (name == "#Strings") metadata.strings = found;
        if (name == "#Blob") metadata.blob = found;
    }
    return true;
}

bool ReadTables(Reader& file, const Stream& stream, Tables& tables, Report& report) {
    pe::TablesHeader header;
    if (stream.size < sizeof header || !file.Read(stream.offset, header)) return false;
    tables.heapSizes = header.heapSizes;
    tables.end = stream.offset + stream.size;
    uint64_t at = stream.offset + sizeof header;
    for (uint32_t t = 0; t < TABLE_BITS; ++t) {
        // Counts are stored for present tables only, packed in number order: with bits 0 and 2
        // set, two counts go to rows[0] and rows[2]. Absent tables keep the value they came in
        // with, so rows must start out zero.
        if (!(header.valid.Value() >> t & 1)) continue;
        tables.rows[t] = file.U32(at);
        at += 4;
        // A row takes at least two bytes, so a count above the stream's size cannot be true. The
        // cap also keeps the products in TableAt and Fits well inside 64 bits.
        if (tables.rows[t] > ROW_LIMIT || tables.rows[t] > stream.size) {
            report.Problem(".NET metadata table " + Hex(t) + " claims " +
                           std::to_string(tables.rows[t]) + " rows");
            return false;
        }
    }
    tables.firstRow = at;
    return true;
}

}  // namespace dotnet
}  // namespace qvrc
