// The layout of every request kind, as the host decodes and checks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FieldType {
    U8,
    U32,
    U64,
    Address,      // an address the host does not follow
    TextAddress,  // address of a NUL-terminated text
    InlineText,   // the text itself, `width` bytes
    Words,        // `width` bytes shown as 32-bit words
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
