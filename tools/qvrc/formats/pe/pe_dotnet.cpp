// .NET assemblies: the CLR header's flags, the metadata root's runtime
// version, and the assembly's name and version from the metadata tables.
#include <array>
#include <cstring>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/pe/pe_detections.h"

namespace qvrc {
namespace {

constexpr size_t VERSION_LIMIT = 32;
constexpr size_t NAME_LIMIT = 48;
constexpr uint32_t STREAM_LIMIT = 16;
constexpr uint32_t ROW_LIMIT = 0x00FFFFFF;  // a metadata token holds 24 bits of row
constexpr uint32_t TABLE_BITS = 64;

// The tables up to Assembly, each a list of columns (ECMA-335 II.22).
enum Column : uint8_t {
    // 0x00-0x3F: an index into that table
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
    U16 = 0x80,
    U32,
    STRING,
    GUID,
    BLOB,
};

enum Table : uint8_t {
    MODULE = 0x00,
    TYPE_REF = 0x01,
    TYPE_DEF = 0x02,
    FIELD = 0x04,
    METHOD_DEF = 0x06,
    PARAM = 0x08,
    INTERFACE_IMPL = 0x09,
    MEMBER_REF = 0x0A,
    DECL_SECURITY = 0x0E,
    STAND_ALONE_SIG = 0x11,
    EVENT = 0x14,
    PROPERTY = 0x17,
    MODULE_REF = 0x1A,
    TYPE_SPEC = 0x1B,
    ASSEMBLY = 0x20,
    ASSEMBLY_REF = 0x23,
    FILE = 0x26,
    EXPORTED_TYPE = 0x27,
    MANIFEST_RESOURCE = 0x28,
    GENERIC_PARAM = 0x2A,
    METHOD_SPEC = 0x2B,
    GENERIC_PARAM_CONSTRAINT = 0x2C,
};

struct Coded {
    uint8_t tagBits;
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
    {3, {METHOD_DEF, MEMBER_REF}},
    {2, {MODULE, MODULE_REF, ASSEMBLY_REF, TYPE_REF}},
};

const std::vector<uint8_t> SCHEMA[] = {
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
};

struct Stream {
    uint64_t offset = 0;
    uint32_t size = 0;
};

struct Metadata {
    std::string runtime;
    Stream tables, strings;
};

struct Tables {
    std::array<uint32_t, TABLE_BITS> rows = {};
    uint8_t heapSizes = 0;
    uint64_t firstRow = 0;  // file offset of table 0's first row

    uint32_t ColumnSize(uint8_t column) const {
        if (column < TABLE_BITS) return rows[column] > 0xFFFF ? 4 : 2;
        if (column == U16) return 2;
        if (column == U32) return 4;
        if (column == STRING) return heapSizes & pe::HEAP_STRINGS_WIDE ? 4 : 2;
        if (column == GUID) return heapSizes & pe::HEAP_GUID_WIDE ? 4 : 2;
        if (column == BLOB) return heapSizes & pe::HEAP_BLOB_WIDE ? 4 : 2;
        const Coded& coded = CODED[column - TYPE_DEF_OR_REF];
        uint32_t most = 0;
        for (uint8_t t : coded.tables) most = std::max(most, rows[t]);
        return most < (1u << (16 - coded.tagBits)) ? 2 : 4;
    }
    uint32_t RowSize(uint8_t table) const {
        uint32_t size = 0;
        for (uint8_t column : SCHEMA[table]) size += ColumnSize(column);
        return size;
    }
};

std::string Text(TextPolicy texts, Reader& file, uint64_t at, size_t limit) {
    return Printable(texts, TextBeforeNul(file, at, limit + 1), limit);
}

bool ReadMetadata(Reader& file, const PeImage& image, const pe::DataDirectory& where,
                  Metadata& metadata, Report& report) {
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
    uint64_t at = root + sizeof header + versionLength;
    pe::MetadataRootTail tail;
    file.Read(at, tail);
    at += sizeof tail;
    for (uint32_t i = 0; i < std::min<uint32_t>(tail.streams.Value(), STREAM_LIMIT); ++i) {
        pe::StreamHeader stream;
        if (!file.Read(at, stream)) break;
        std::string name = Text(report.texts, file, at + sizeof stream, 16);
        at += sizeof stream + (name.size() + 4) / 4 * 4;
        if (uint64_t(stream.offset.Value()) + stream.size.Value() > size) {
            report.Problem(".NET metadata stream " + name + " lies outside the metadata");
            continue;
        }
        Stream found{root + stream.offset.Value(), stream.size.Value()};
        if (name == "#~" || name == "#-") metadata.tables = found;
        if (name == "#Strings") metadata.strings = found;
    }
    return true;
}

bool ReadTables(Reader& file, const Stream& stream, Tables& tables, Report& report) {
    pe::TablesHeader header;
    if (stream.size < sizeof header || !file.Read(stream.offset, header)) return false;
    tables.heapSizes = header.heapSizes;
    uint64_t at = stream.offset + sizeof header;
    for (uint32_t t = 0; t < TABLE_BITS; ++t) {
        if (!(header.valid.Value() >> t & 1)) continue;
        tables.rows[t] = file.U32(at);
        at += 4;
        if (tables.rows[t] > ROW_LIMIT || tables.rows[t] > stream.size) {
            report.Problem(".NET metadata table " + Hex(t) + " claims " +
                           std::to_string(tables.rows[t]) + " rows");
            return false;
        }
    }
    tables.firstRow = at;
    return true;
}

// "Name 1.2.3.4" from the Assembly table's one row.
std::string AssemblyText(Reader& file, const Metadata& metadata, const Tables& tables,
                         Report& report) {
    if (tables.rows[ASSEMBLY] == 0) return "";
    uint64_t at = tables.firstRow;
    for (uint8_t t = 0; t < ASSEMBLY; ++t) at += uint64_t(tables.rows[t]) * tables.RowSize(t);
    uint64_t end = metadata.tables.offset + metadata.tables.size;
    if (at + tables.RowSize(ASSEMBLY) > end) {
        report.Problem(".NET metadata tables claim more rows than their stream holds");
        return "";
    }
    pe::AssemblyRowHead row;
    file.ReadZeroFilled(at, row);
    std::string numbers = std::to_string(row.majorVersion.Value()) + "." +
                          std::to_string(row.minorVersion.Value()) + "." +
                          std::to_string(row.buildNumber.Value()) + "." +
                          std::to_string(row.revisionNumber.Value());
    uint64_t nameAt = at + sizeof row + tables.ColumnSize(BLOB);
    uint32_t name = tables.ColumnSize(STRING) == 4 ? file.U32(nameAt) : file.U16(nameAt);
    if (name >= metadata.strings.size) {
        report.Problem(".NET assembly name lies outside its heap");
        return numbers;
    }
    return Text(report.texts, file, metadata.strings.offset + name, NAME_LIMIT) + " " + numbers;
}

std::string Platform(const PeImage& image, uint32_t flags) {
    bool required = flags & pe::COMIMAGE_FLAGS_32BITREQUIRED;
    if (required && (flags & pe::COMIMAGE_FLAGS_32BITPREFERRED)) return "32-bit preferred";
    if (required) return "32-bit required";
    return image.plus ? "64-bit" : "any CPU";
}

}  // namespace

void ReportDotNet(Reader& file, const PeImage& image, Report& report) {
    if (!image.IsManaged()) return;
    const pe::Cor20Header& header = image.clrHeader;
    std::string line = ".NET";
    Metadata metadata;
    Tables tables;
    std::string assembly;
    if (ReadMetadata(file, image, header.metaData, metadata, report)) {
        if (!metadata.runtime.empty()) line += " runtime " + metadata.runtime;
        if (ReadTables(file, metadata.tables, tables, report))
            assembly = AssemblyText(file, metadata, tables, report);
    }
    uint32_t flags = header.flags.Value();
    line += std::string(" (") +
            (flags & pe::COMIMAGE_FLAGS_ILONLY ? "IL only" : "mixed IL and native code") + ", " +
            Platform(image, flags) + ")";
    if (!assembly.empty()) line += ", assembly " + assembly;
    report.Add(LineKind::BuiltWith, line);
}

}  // namespace qvrc
