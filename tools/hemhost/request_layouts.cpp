#include "request_layouts.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/gate_kinds.h"
#include "host/gate_records.h"

namespace {

using F = FieldType;

// A field as its record declares it: name, offset and width from the
// struct, so that a changed record changes the table with it.
#define FIELD(Record, member, type) \
    FieldLayout { #member, offsetof(Record, member), sizeof(Record::member), type }
#define NUMBER(Record, member) FIELD(Record, member, F::Number)

// The fields must cover the record from the header to its end, one after
// the other, so that a field added to a record cannot go untraced.
template <typename Record>
RequestLayout Layout(uint32_t kind, const char* name, std::vector<FieldLayout> fields) {
    uint32_t next = sizeof(GateRequest);
    // Each field has to start where the one before it ended; a gap, an overlap or a wrong order
    // sets the sum to 0, which then matches neither a later offset nor the record's size. Were the
    // header 12 bytes, fields at 12 (4 wide) and 16 (8 wide) would give 24, while a second field
    // at 20 would give 0. Padding at the record's end fails the test as well.
    for (const FieldLayout& field : fields) next = field.offset == next ? next + field.width : 0;
    if (next != sizeof(Record)) {
        std::fprintf(stderr, "hemhost: the trace's fields of kind %u do not cover its record\n",
                     kind);
        // A wrong table is a mistake in the program and not in a request, so the process stops at
        // the first lookup instead of tracing half a record.
        std::exit(EXIT_FAILURE);
    }
    // This size is also the one a request of the kind must state to be accepted.
    return {kind, name, sizeof(Record), std::move(fields)};
}

const std::vector<RequestLayout>& Layouts() {
    using Header = GateRequest;
    using Data = GateDataRecord;
    using K2 = GateKind2Record;
    using K3 = GateKind3Record;
    using Word = GateWordRecord;
    using WideWords = GateWideWordsRecord;
    using Message = GateMessageRecord;
    using List = GateListRecord;
    using K10 = GateKind10Record;
    using K11 = GateKind11Record;
    using WaitShow = GateWaitShowRecord;
    using K16 = GateKind16Record;
    using K17 = GateKind17Record;
    using K18 = GateKind18Record;
    using K19 = GateKind19Record;
    using K20 = GateKind20Record;
    using WideQuery = GateWideQueryRecord;
    using K23 = GateKind23Record;
    using K24 = GateKind24Record;
    const std::vector<FieldLayout> wideWords = {NUMBER(WideWords, arg1), NUMBER(WideWords, arg3),
                                                NUMBER(WideWords, arg2)};
    const std::vector<FieldLayout> wideQuery = {NUMBER(WideQuery, arg1), NUMBER(WideQuery, answer)};
    static const std::vector<RequestLayout> layouts = {
        Layout<Header>(GATE_KIND_0, "kind-0", {}),
        Layout<Data>(GATE_GET_DATA, "get-data", {FIELD(Data, payload, F::InlineText)}),
        Layout<K2>(GATE_KIND_2, "kind-2",
                   {FIELD(K2, text, F::InlineText), FIELD(K2, callerBytes, F::Words)}),
        Layout<K3>(GATE_KIND_3, "kind-3", {NUMBER(K3, arg1), NUMBER(K3, answer)}),
        Layout<Word>(GATE_KIND_4, "kind-4", {NUMBER(Word, arg1)}),
        Layout<Header>(GATE_KIND_5, "kind-5", {}),
        Layout<WideWords>(GATE_KIND_6, "kind-6", wideWords),
        Layout<WideWords>(GATE_KIND_7, "kind-7", wideWords),
        Layout<Message>(
            GATE_MESSAGE, "message",
            {FIELD(Message, title, F::TextAddress), FIELD(Message, text, F::TextAddress)}),
        Layout<List>(GATE_LIST, "list",
                     {FIELD(List, title, F::TextAddress), FIELD(List, lines, F::Address),
                      NUMBER(List, count), NUMBER(List, value), NUMBER(List, reserved),
                      FIELD(List, block, F::Words), NUMBER(List, answer)}),
        Layout<K10>(GATE_KIND_10, "kind-10",
                    {NUMBER(K10, arg1), NUMBER(K10, arg2), NUMBER(K10, arg3), NUMBER(K10, arg4),
                     NUMBER(K10, arg5), FIELD(K10, block, F::Words), NUMBER(K10, answer),
                     NUMBER(K10, arg8), NUMBER(K10, arg9)}),
        Layout<K11>(GATE_KIND_11, "kind-11",
                    {NUMBER(K11, arg1), NUMBER(K11, arg2), NUMBER(K11, arg3)}),
        Layout<WaitShow>(GATE_WAIT_SHOW, "wait-show", {FIELD(WaitShow, text, F::TextAddress)}),
        Layout<Header>(GATE_WAIT_CLOSE, "wait-close", {}),
        Layout<Header>(GATE_KIND_14, "kind-14", {}),
        Layout<Word>(GATE_KIND_15, "kind-15", {NUMBER(Word, arg1)}),
        Layout<K16>(GATE_KIND_16, "kind-16",
                    {NUMBER(K16, arg1), NUMBER(K16, arg2), NUMBER(K16, arg3), NUMBER(K16, arg4),
                     NUMBER(K16, inOut)}),
        Layout<K17>(GATE_KIND_17, "kind-17", {NUMBER(K17, arg1), NUMBER(K17, arg2)}),
        Layout<K18>(GATE_KIND_18, "kind-18",
                    {NUMBER(K18, arg1), NUMBER(K18, arg2), NUMBER(K18, answer)}),
        Layout<K19>(GATE_KIND_19, "kind-19", {NUMBER(K19, arg1), NUMBER(K19, arg2)}),
        Layout<K20>(GATE_KIND_20, "kind-20",
                    {NUMBER(K20, subCode), NUMBER(K20, value64), NUMBER(K20, flags),
                     NUMBER(K20, value), NUMBER(K20, extra), FIELD(K20, reserved, F::Words)}),
        Layout<WideQuery>(GATE_KIND_21, "kind-21", wideQuery),
        Layout<WideQuery>(GATE_KIND_22, "kind-22", wideQuery),
        Layout<K23>(GATE_KIND_23, "kind-23",
                    {NUMBER(K23, arg1), NUMBER(K23, arg2), NUMBER(K23, arg3), NUMBER(K23, arg4),
                     NUMBER(K23, arg5), NUMBER(K23, answer)}),
        Layout<K24>(GATE_KIND_24, "kind-24",
                    {NUMBER(K24, arg1), NUMBER(K24, arg2), NUMBER(K24, arg3)}),
    };
    return layouts;
}

#undef NUMBER
#undef FIELD

uint64_t ReadValue(const uint8_t* at, uint32_t width) {
    uint64_t value = 0;
    // Copied bytewise, so the field need not be aligned, into a zeroed value, so a narrow field is
    // zero-extended: the two bytes 34 12 read as 0x1234. Of a field wider than 8 bytes only the
    // first 8 count.
    std::memcpy(&value, at, width < sizeof value ? width : sizeof value);  // little-endian
    return value;
}

// Every number of the trace: 0x and lower-case digits.
std::string LowerHex(uint64_t value) {
    // The longest result is 0x, 16 digits and the NUL, 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Quoted(const char* text, size_t limit) {
    std::string quoted = "\"";
    // Stops at the NUL or at the limit, whichever comes first, so a fixed field without a NUL is
    // not read past its end.
    for (size_t i = 0; i < limit && text[i]; ++i) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and get escaped as control
        // characters below.
        unsigned char c = text[i];
        // Only the backslash is added here and the character itself follows below: a"b becomes
        // a\"b, and a line feed becomes \x0a.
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
    if (IsBadStringPtrA(text, 4096)) return LowerHex(address) + " (unreadable)";
    // Shows at most 200 characters, well within the 4096 that were probed.
    return Quoted(text, 200);
}

std::string Words(const uint8_t* at, uint32_t width) {
    std::string words = "[";
    for (uint32_t i = 0; i < width; i += sizeof(uint32_t)) {
        if (i) words += ',';
        // The last word may be short: a width of 10 gives words at 0, 4 and 8, and the last is
        // read from 2 bytes only, staying inside the field.
        uint32_t left = width - i;
        words += LowerHex(ReadValue(at + i, left < sizeof(uint32_t) ? left : sizeof(uint32_t)));
    }
    return words + "]";
}

std::string DecodeField(const FieldLayout& field, const uint8_t* record) {
    const uint8_t* at = record + field.offset;
    switch (field.type) {
        case F::Number:
        case F::Address:
            return LowerHex(ReadValue(at, field.width));
        case F::TextAddress:
            return TextAtAddress(static_cast<uint32_t>(ReadValue(at, field.width)));
        case F::InlineText:
            return Quoted(reinterpret_cast<const char*>(at), field.width);
        case F::Words:
            return Words(at, field.width);
    }
    return "?";
}

}  // namespace

const RequestLayout* FindLayout(uint32_t kind) {
    for (const RequestLayout& layout : Layouts())
        if (layout.kind == kind) return &layout;
    return nullptr;
}

std::string DecodeRequest(const RequestLayout& layout, const uint8_t* record) {
    GateRequest header;
    std::memcpy(&header, record, sizeof header);
    std::string line = "kind " + std::to_string(layout.kind) + " " + layout.name +
                       " size=" + std::to_string(layout.size) +
                       " cookie=" + LowerHex(header.cookie);
    for (const FieldLayout& field : layout.fields)
        line += std::string(" ") + field.name + "=" + DecodeField(field, record);
    return line;
}
