// A gzip member's header (RFC 1952), read where it starts: a gzip file's
// first member, or the body of a program that gzexe compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "read/layout.h"
#include "read/reader.h"

namespace qvrc {

constexpr char GZIP_SIGNATURE[] = "\x1F\x8B";
constexpr uint8_t GZIP_DEFLATE = 8;
constexpr size_t GZIP_TRAILER_SIZE = 8;  // CRC-32, then the size unpacked (mod 2^32)

// The fixed header; optional fields follow it as its flags say.
struct GzipHeader {
    char signature[2];
    uint8_t method, flags;
    Le32 modified;
    uint8_t extraFlags, system;
};
static_assert(sizeof(GzipHeader) == 10);
static_assert(offsetof(GzipHeader, flags) == 3);
constexpr uint8_t GZIP_FLAG_HEADER_CRC = 0x02;  // a CRC-16 of the header ends it
constexpr uint8_t GZIP_FLAG_EXTRA = 0x04;       // a 16-bit length, then the field
constexpr uint8_t GZIP_FLAG_NAME = 0x08;        // the original name, NUL-terminated
constexpr uint8_t GZIP_FLAG_COMMENT = 0x10;     // a comment, NUL-terminated
constexpr uint8_t GZIP_FLAGS_RESERVED = 0xE0;

struct GzipMember {
    bool whole = false;  // the fixed header is in the file
    uint8_t method = 0;
    bool named = false;           // the header carries the original name
    bool nameTerminated = false;  // and it ends within the bytes read of it
    std::string name;             // as stored (Latin-1), not yet printable
    // Where the compressed data starts, after the fields the flags
    // announce; 0 when a text field runs out of the file.
    uint64_t data = 0;
};

// The member header at `at` (its signature checked by the caller).
GzipMember ReadGzipMember(Reader& file, uint64_t at);

}  // namespace qvrc
