// Texts and sizes taken from file structures, ready for a report line.
#pragma once

#include <cstdint>
#include <string>

#include "fields/text_encoding.h"
#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

// "512 bytes", "64 KiB", "1.5 MiB", ...
std::string SizeText(uint64_t bytes);
// `text` without the blanks at either end.
std::string Trimmed(const std::string& text);
// Up to `limit` bytes at `offset`, cut at the first NUL: still raw, for
// the caller to make printable.
std::string TextBeforeNul(Reader& file, uint64_t offset, size_t limit);
// A fixed-width 8-bit text field: cut at the first NUL, blanks trimmed at
// both ends, made printable and cut to `limit` characters (Printable).
std::string FieldText(TextPolicy texts, Reader& file, uint64_t offset, size_t width,
                      size_t limit = 40);
// The same for a field whose format names its encoding: decoded and shown
// in the output's code page (FileText, text_encoding.h).
std::string FieldText(TextPolicy texts, Reader& file, uint64_t offset, size_t width,
                      TextCoding coding, size_t limit = 40);
// The same for `width` bytes of a record already read, and for a whole
// text field of one.
std::string FieldBytesText(TextPolicy texts, const void* field, size_t width, size_t limit = 40);
template <size_t N>
std::string FieldText(TextPolicy texts, const char (&field)[N], size_t limit = 40) {
    return FieldBytesText(texts, field, N, limit);
}
// UTF-16 of `bytes` bytes, up to a NUL, blanks trimmed, shown in the output's code page
// (AnsiText); up to `limit` characters.
std::string Utf16Text(TextPolicy texts, Reader& file, uint64_t offset, size_t bytes, bool bigEndian,
                      size_t limit = 40);
std::string Utf16Text(TextPolicy texts, const void* field, size_t bytes, bool bigEndian,
                      size_t limit = 40);
// "YYYY-MM-DD HH:MM:SS UTC" for seconds since 1970.
std::string UtcTime(uint64_t seconds);
// `text` in double quotes.
std::string Quoted(const std::string& text);
// A decimal or octal number in a fixed-width ASCII field; false if there is none.
bool NumberField(Reader& file, uint64_t offset, size_t width, int base, uint64_t& value);
// The same for a field of a record already read.
bool NumberFieldBytes(const void* field, size_t width, int base, uint64_t& value);
template <size_t N>
bool NumberField(const char (&field)[N], int base, uint64_t& value) {
    return NumberFieldBytes(field, N, base, value);
}

}  // namespace qvrc

namespace qvrc {

// A GUID as stored on disk (its first three fields little-endian), in the
// usual "C12A7328-F81F-11D2-BA4B-00A0C93EC93B" form.
std::string GuidText(Reader& file, uint64_t offset);
// The same for a GUID field of a record already read.
std::string GuidText(const uint8_t (&guid)[16]);

// A UUID stored in its written byte order, in the letter case the format's
// own tools print it: "6e5f0a1c-…" for file systems, upper case for Mach-O.
enum class HexCase { Lower, Upper };
std::string UuidText(const uint8_t (&uuid)[16], HexCase letters);

}  // namespace qvrc
