#include "request_layouts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

using F = FieldType;

FieldLayout U32(const char* name, uint32_t offset) { return {name, offset, 4, F::U32}; }
FieldLayout U64(const char* name, uint32_t offset) { return {name, offset, 8, F::U64}; }

const std::vector<RequestLayout>& Layouts() {
    static const std::vector<RequestLayout> layouts = {
        {0, "kind-0", 12, {}},
        {1, "get-data", 312, {{"payload", 12, 300, F::InlineText}}},
        {2, "kind-2", 32, {{"text", 12, 16, F::InlineText}, U32("tail", 28)}},
        {3, "kind-3", 20, {U32("p1", 12), U32("answer", 16)}},
        {4, "kind-4", 16, {U32("p1", 12)}},
        {5, "kind-5", 12, {}},
        {6, "kind-6", 28, {U64("p1", 12), U32("p3", 20), U32("p2", 24)}},
        {7, "kind-7", 28, {U64("p1", 12), U32("p3", 20), U32("p2", 24)}},
        {8, "message", 20, {{"title", 12, 4, F::TextAddress}, {"text", 16, 4, F::TextAddress}}},
        {9, "list", 52,
         {{"title", 12, 4, F::TextAddress}, {"lines", 16, 4, F::Address}, U32("count", 20),
          U32("value", 24), U32("reserved", 28), {"block", 32, 16, F::Words},
          U32("answer", 48)}},
        {10, "kind-10", 60,
         {U32("p1", 12), U32("p2", 16), U32("p3", 20), U32("p4", 24), U32("p5", 28),
          {"block", 32, 16, F::Words}, U32("answer", 48), U32("p8", 52), U32("p9", 56)}},
        {11, "kind-11", 24, {U32("p1", 12), U32("p2", 16), U32("p3", 20)}},
        {12, "wait-show", 16, {{"text", 12, 4, F::TextAddress}}},
        {13, "wait-close", 12, {}},
        {14, "kind-14", 12, {}},
        {15, "kind-15", 16, {U32("p1", 12)}},
        {16, "kind-16", 32,
         {U32("p1", 12), U32("p2", 16), U32("p3", 20), U32("p4", 24), U32("inout", 28)}},
        {17, "kind-17", 20, {U32("p1", 12), U32("p2", 16)}},
        {18, "kind-18", 24, {U32("p1", 12), U32("p2", 16), U32("answer", 20)}},
        {19, "kind-19", 28, {U64("p1", 12), U64("p2", 20)}},
        {20, "kind-20", 52,
         {U32("subcode", 12), U64("value64", 16), U32("flags", 24), U32("value", 28),
          U32("extra", 32), {"reserved", 36, 16, F::Words}}},
        {21, "kind-21", 28, {U64("p1", 12), U64("answer", 20)}},
        {22, "kind-22", 28, {U64("p1", 12), U64("answer", 20)}},
        {23, "kind-23", 44,
         {U32("p1", 12), U64("p2", 16), U32("p3", 24), U32("p4", 28), U32("p5", 32),
          U64("answer", 36)}},
        {24, "kind-24", 25, {U64("p1", 12), U32("p2", 20), {"p3", 24, 1, F::U8}}},
    };
    return layouts;
}

uint64_t ReadValue(const uint8_t* at, uint32_t width) {
    uint64_t value = 0;
    std::memcpy(&value, at, width);  // little-endian, like the host's format
    return value;
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Quoted(const char* text, size_t limit) {
    std::string quoted = "\"";
    for (size_t i = 0; i < limit && text[i]; ++i) {
        unsigned char c = text[i];
        if (c == '"' || c == '\\') quoted += '\\';
        if (c >= 0x20) {
            quoted += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

// A module may hand over any address; the trace must not crash on it.
std::string TextAtAddress(uint32_t address) {
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    if (!text) return "null";
    if (IsBadStringPtrA(text, 4096)) return Hex(address) + " (unreadable)";
    return Quoted(text, 200);
}

std::string DecodeField(const FieldLayout& field, const uint8_t* record) {
    const uint8_t* at = record + field.offset;
    switch (field.type) {
    case F::U8:
    case F::U32:
    case F::U64:
    case F::Address:
        return Hex(ReadValue(at, field.width));
    case F::TextAddress:
        return TextAtAddress(static_cast<uint32_t>(ReadValue(at, 4)));
    case F::InlineText:
        return Quoted(reinterpret_cast<const char*>(at), field.width);
    case F::Words: {
        std::string words = "[";
        for (uint32_t i = 0; i < field.width; i += 4) {
            if (i) words += ',';
            words += Hex(ReadValue(at + i, 4));
        }
        return words + "]";
    }
    }
    return "?";
}

}  // namespace

const RequestLayout* FindLayout(uint32_t kind) {
    const std::vector<RequestLayout>& layouts = Layouts();
    return kind < layouts.size() ? &layouts[kind] : nullptr;
}

std::string DecodeRequest(const RequestLayout& layout, const uint8_t* record) {
    std::string line = "kind " + std::to_string(layout.kind) + " " + layout.name +
                       " size=" + std::to_string(layout.size) +
                       " cookie=" + Hex(ReadValue(record + 8, 4));
    for (const FieldLayout& field : layout.fields)
        line += std::string(" ") + field.name + "=" + DecodeField(field, record);
    return line;
}
