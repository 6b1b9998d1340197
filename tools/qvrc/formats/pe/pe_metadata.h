// A .NET assembly's metadata (ECMA-335 II.24): the root, its streams, and
// the tables' row counts and row widths, read once and checked, for the
// assembly's line and for the names the detection rules look at.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/pe/pe_image.h"

namespace qvrc {
namespace dotnet {

// The tables up to ManifestResource, by number (II.22).
enum Table : uint8_t {
    MODULE = 0x00,
    TYPE_REF = 0x01,
    TYPE_DEF = 0x02,
    FIELD = 0x04,
    METHOD_DEF = 0x06,
    PARAM = 0x08,
    INTERFACE_IMPL = 0x09,
    MEMBER_REF = 0x0A,
    CUSTOM_ATTRIBUTE = 0x0C,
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
constexpr uint8_t TABLES_KNOWN = MANIFEST_RESOURCE + 1;  // whose rows are measured
constexpr uint32_t TABLE_BITS = 64;

struct Stream {
    uint64_t offset = 0;
    uint32_t size = 0;
};

struct Metadata {
    std::string runtime;
    Stream tables, strings, blob;
};

struct Tables {
    std::array<uint32_t, TABLE_BITS> rows = {};
    uint8_t heapSizes = 0;
    uint64_t firstRow = 0;  // file offset of table 0's first row
    uint64_t end = 0;       // of the tables' stream

    // Bytes of a column (an index of the schema's kinds) and of a row.
    uint32_t ColumnSize(uint8_t column) const;
    uint32_t RowSize(uint8_t table) const;
    // Where a table's first row lies; 0 for a table past those measured.
    uint64_t TableAt(uint8_t table) const;
    // Whether every row of `table` lies inside the stream.
    bool Fits(uint8_t table) const;
    // The value of column `index` of row `row` (from 0) of `table`.
    uint32_t Cell(Reader& file, uint8_t table, uint32_t row, size_t index) const;
    // Which table a coded index of column `index` of `table` points into,
    // and the row it names (from 1; 0 for none).
    uint8_t CodedTable(uint8_t table, size_t index, uint32_t value, uint32_t& row) const;
};

bool ReadMetadata(Reader& file, const PeImage& image, Metadata& metadata, Report& report);
bool ReadTables(Reader& file, const Stream& stream, Tables& tables, Report& report);

}  // namespace dotnet
}  // namespace qvrc
