// The layout of every request kind, as the host checks and traces it. The
// table is made from the pinned records of host/gate_records.h: every size,
// offset, width and field name comes from the record itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FieldType {
    Number,       // little-endian, as wide as the field
    Address,      // an address the host does not follow
    TextAddress,  // address of a NUL-terminated text
    InlineText,   // the text itself, as wide as the field
    Words,        // the field's bytes shown as 32-bit words
};

struct FieldLayout {
    const char* name;
    uint32_t offset;
    uint32_t width;
    FieldType type;
};

struct RequestLayout {
    uint32_t kind;
    const char* name;
    uint32_t size;
    std::vector<FieldLayout> fields;
};

// The layout of `kind`, or null for a kind the interface does not have.
const RequestLayout* FindLayout(uint32_t kind);

// One line: kind, name, size, cookie and each field of the layout.
std::string DecodeRequest(const RequestLayout& layout, const uint8_t* record);
