// Fields of the files' published layouts. Each field is its bytes as the
// file stores them and reads as a little- or big-endian integer, so that a
// format's record is a plain struct: its size and offsets pinned by
// static_assert against the published layout, read whole through Reader,
// the same on any machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvrc {

// The integer a field's bytes hold in the byte order given.
template <typename T>
T FieldValue(const uint8_t (&bytes)[sizeof(T)], bool bigEndian) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value << 8 | bytes[bigEndian ? i : sizeof(T) - 1 - i]);
    return value;
}

template <typename T, bool BigEndian>
struct Field {
    uint8_t bytes[sizeof(T)];

    T Value() const { return FieldValue<T>(bytes, BigEndian); }
};

using Le16 = Field<uint16_t, false>;
using Le32 = Field<uint32_t, false>;
using Le64 = Field<uint64_t, false>;
using Be16 = Field<uint16_t, true>;
using Be32 = Field<uint32_t, true>;
using Be64 = Field<uint64_t, true>;

static_assert(sizeof(Le64) == 8 && alignof(Le64) == 1);

// A record's fixed signature field holds exactly the literal's bytes. The
// literal must be as long as the field, so the length is stated once and a
// mismatch does not compile.
template <size_t N>
bool HasSignature(const char (&field)[N], const char (&signature)[N + 1]) {
    for (size_t i = 0; i < N; ++i)
        if (field[i] != signature[i]) return false;
    return true;
}

// A field of a format written in either byte order: the file tells which,
// and the reader of the record passes it on.
template <typename T>
struct EitherField {
    uint8_t bytes[sizeof(T)];

    T Value(bool bigEndian) const { return FieldValue<T>(bytes, bigEndian); }
};

using Either16 = EitherField<uint16_t>;
using Either32 = EitherField<uint32_t>;
using Either64 = EitherField<uint64_t>;

}  // namespace qvrc
