// The names a .NET assembly's metadata holds that obfuscators and bundlers
// leave (ECMA-335 II.22): the types it defines, the custom attributes
// applied in it with their first argument when that is a text, and its
// embedded resources; for the detection rules, not shown.
#include <algorithm>
#include <string>
#include <vector>

#include "fields/unicode.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_metadata.h"

namespace qvrc {
namespace {

using dotnet::Tables;

constexpr size_t HEAP_LIMIT = 8 << 20;  // of #Strings read; names past it are left out
constexpr uint32_t TYPES_LIMIT = 1 << 16;
constexpr uint32_t ATTRIBUTES_LIMIT = 1 << 14;
constexpr uint32_t RESOURCES_LIMIT = 1 << 12;
constexpr size_t NAME_LIMIT = 1024;     // bytes of one name
constexpr size_t ARGUMENT_LIMIT = 256;  // bytes of an attribute's text

// The columns read, by their place in each table's row (II.22).
constexpr size_t TYPE_NAME = 1, TYPE_NAMESPACE = 2, TYPE_DEF_METHODS = 5;
constexpr size_t MEMBER_REF_CLASS = 0;
constexpr size_t ATTRIBUTE_TYPE = 1, ATTRIBUTE_VALUE = 2;
constexpr size_t RESOURCE_OFFSET = 0, RESOURCE_NAME = 2, RESOURCE_IMPLEMENTATION = 3;
constexpr uint16_t ATTRIBUTE_PROLOG = 0x0001;
constexpr uint8_t NULL_STRING = 0xFF;

struct Names {
    Reader& file;
    const Tables& tables;
    std::vector<uint8_t> strings;  // the #Strings heap
    dotnet::Stream blob;
    std::vector<std::string> typeDefs;
    std::vector<uint32_t> firstMethods;  // of each TypeDef, from 1

    std::string String(uint32_t index) const {
        if (index >= strings.size()) return "";
        size_t end = std::min(strings.size(), index + NAME_LIMIT);
        auto nul = std::find(strings.begin() + index, strings.begin() + end, 0);
        return std::string(strings.begin() + index, nul);
    }
    std::string FullName(uint8_t table, uint32_t row) const {
        std::string space = String(tables.Cell(file, table, row, TYPE_NAMESPACE));
        std::string name = String(tables.Cell(file, table, row, TYPE_NAME));
        return space.empty() ? name : space + "." + name;
    }
};

// A blob's length, as the heap packs it in one, two or four bytes.
bool PackedLength(Reader& file, uint64_t& at, uint64_t end, uint32_t& length) {
    if (at >= end) return false;
    uint8_t first = file.U8(at);
    if (!(first & 0x80)) return length = first, at += 1, true;
    if ((first & 0xC0) == 0x80 && at + 2 <= end)
        return length = (first & 0x3Fu) << 8 | file.U8(at + 1), at += 2, true;
    if ((first & 0xE0) == 0xC0 && at + 4 <= end)
        return length = file.U32(at, true) & 0x1FFFFFFF, at += 4, true;
    return false;
}

// The attribute's first fixed argument when it is a text: the value blob
// opens with its prolog, then a packed length and UTF-8 (II.23.3).
std::string AttributeText(const Names& names, uint32_t index) {
    Reader& file = names.file;
    uint64_t at = names.blob.offset + index, end = names.blob.offset + names.blob.size;
    uint32_t size = 0, length = 0;
    if (index >= names.blob.size || !PackedLength(file, at, end, size) || size > end - at)
        return "";
    uint64_t stop = at + size;
    if (size < 3 || file.U16(at) != ATTRIBUTE_PROLOG || file.U8(at + 2) == NULL_STRING) return "";
    at += 2;
    if (!PackedLength(file, at, stop, length) || length > stop - at || length > ARGUMENT_LIMIT)
        return "";
    std::vector<uint8_t> bytes = file.Block(at, length);
    std::string text(bytes.begin(), bytes.end());
    bool printable = std::none_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return printable && IsUtf8(text) ? text : "";
}

// The type an attribute's constructor belongs to: a method of a type
// defined here, or a member of a type referred to.
std::string AttributeType(const Names& names, uint32_t constructor) {
    uint32_t row = 0;
    uint8_t table =
        names.tables.CodedTable(dotnet::CUSTOM_ATTRIBUTE, ATTRIBUTE_TYPE, constructor, row);
    if (row == 0) return "";
    if (table == dotnet::METHOD_DEF) {
        auto owner = std::upper_bound(names.firstMethods.begin(), names.firstMethods.end(), row);
        size_t type = static_cast<size_t>(owner - names.firstMethods.begin());
        return type == 0 ? "" : names.typeDefs[type - 1];
    }
    if (table != dotnet::MEMBER_REF || row > names.tables.rows[dotnet::MEMBER_REF]) return "";
    uint32_t parent = names.tables.Cell(names.file, dotnet::MEMBER_REF, row - 1, MEMBER_REF_CLASS);
    uint8_t owner = names.tables.CodedTable(dotnet::MEMBER_REF, MEMBER_REF_CLASS, parent, row);
    if (owner == dotnet::TYPE_DEF && row >= 1 && row <= names.typeDefs.size())
        return names.typeDefs[row - 1];
    if (owner == dotnet::TYPE_REF && row >= 1 && row <= names.tables.rows[dotnet::TYPE_REF])
        return names.FullName(dotnet::TYPE_REF, row - 1);
    return "";
}

void RecordTypes(Names& names, Places& places) {
    const Tables& tables = names.tables;
    if (!tables.Fits(dotnet::TYPE_DEF)) return;
    uint32_t count = std::min(tables.rows[dotnet::TYPE_DEF], TYPES_LIMIT);
    for (uint32_t i = 0; i < count; ++i) {
        names.typeDefs.push_back(names.FullName(dotnet::TYPE_DEF, i));
        names.firstMethods.push_back(
            tables.Cell(names.file, dotnet::TYPE_DEF, i, TYPE_DEF_METHODS));
    }
    // Method lists run in order; one out of order is no list to search.
    if (!std::is_sorted(names.firstMethods.begin(), names.firstMethods.end()))
        names.firstMethods.clear(), names.firstMethods.resize(names.typeDefs.size(), UINT32_MAX);
    places.dotnetTypes = names.typeDefs;
}

void RecordAttributes(const Names& names, Places& places) {
    const Tables& tables = names.tables;
    if (!tables.Fits(dotnet::CUSTOM_ATTRIBUTE) || !tables.Fits(dotnet::MEMBER_REF) ||
        !tables.Fits(dotnet::TYPE_REF))
        return;
    uint32_t count = std::min(tables.rows[dotnet::CUSTOM_ATTRIBUTE], ATTRIBUTES_LIMIT);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = tables.Cell(names.file, dotnet::CUSTOM_ATTRIBUTE, i, ATTRIBUTE_TYPE);
        std::string name = AttributeType(names, type);
        if (name.empty()) continue;
        uint32_t value = tables.Cell(names.file, dotnet::CUSTOM_ATTRIBUTE, i, ATTRIBUTE_VALUE);
        places.dotnetAttributes.push_back({name, AttributeText(names, value)});
    }
}

// Embedded resources lie in the CLR header's resources, each a length and
// its bytes at the offset its row gives.
void RecordResources(const Names& names, const PeImage& image, Places& places) {
    const Tables& tables = names.tables;
    const pe::DataDirectory& where = image.clrHeader.resources;
    uint64_t base;
    uint32_t size = where.size.Value();
    if (!tables.Fits(dotnet::MANIFEST_RESOURCE) || size == 0 ||
        !image.RvaToOffset(where.virtualAddress.Value(), size, base))
        return;
    uint32_t count = std::min(tables.rows[dotnet::MANIFEST_RESOURCE], RESOURCES_LIMIT);
    for (uint32_t i = 0; i < count; ++i) {
        auto cell = [&](size_t column) {
            return tables.Cell(names.file, dotnet::MANIFEST_RESOURCE, i, column);
        };
        uint32_t offset = cell(RESOURCE_OFFSET);
        if (cell(RESOURCE_IMPLEMENTATION) != 0 || offset > size - std::min<uint32_t>(size, 4))
            continue;  // in another file, or outside the resources
        uint32_t length = names.file.U32(base + offset);
        if (length > size - offset - 4) continue;
        places.dotnetResources.push_back(
            {names.String(cell(RESOURCE_NAME)), base + offset + 4, length});
    }
}

}  // namespace

void RecordDotNetMarks(Reader& file, const PeImage& image, Report& report) {
    if (!image.IsManaged()) return;
    Report quiet(report.texts);  // the .NET line has told what is damaged
    dotnet::Metadata metadata;
    Tables tables;
    if (!dotnet::ReadMetadata(file, image, metadata, quiet) ||
        !dotnet::ReadTables(file, metadata.tables, tables, quiet))
        return;
    Names names{
        file,
        tables,
        file.Block(metadata.strings.offset, std::min<size_t>(metadata.strings.size, HEAP_LIMIT)),
        metadata.blob,
        {},
        {}};
    RecordTypes(names, report.places);
    RecordAttributes(names, report.places);
    RecordResources(names, image, report.places);
}

}  // namespace qvrc
