// Damaged copies of real ELF and Mach-O programs, each with one fault, made
// with the formats' published field offsets (not the parser's), and Go's
// build information erased from a program of any format. The tests check
// what the scanner says of each; the fuzzer starts from them too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace damage {

using Bytes = std::vector<uint8_t>;

struct Copy {
    std::string name;
    Bytes bytes;
};

// Looks up each damaged copy by its name.
inline std::map<std::string, Bytes> ByName(const std::vector<Copy>& copies) {
    std::map<std::string, Bytes> all;
    for (const Copy& c : copies) all[c.name] = c.bytes;
    return all;
}

inline uint64_t Get(const Bytes& b, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;) value = value << 8 | (at + i < b.size() ? b[at + i] : 0);
    return value;
}

inline void Put(Bytes& b, size_t at, size_t width, uint64_t value) {
    for (size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline Bytes Cut(const Bytes& b, size_t size) { return Bytes(b.begin(), b.begin() + std::min(size, b.size())); }

// The magic that starts Go's build information, as Go's sources publish it.
constexpr std::string_view GO_BUILD_INFO_MAGIC("\xFF Go buildinf:", 14);

// Overwrites that magic with zeros, as stripping tools do; where it lay, or
// b.size() when the program has none.
inline size_t EraseGoBuildInfo(Bytes& b) {
    const std::string_view magic = GO_BUILD_INFO_MAGIC;
    auto at = std::search(b.begin(), b.end(), magic.begin(), magic.end(),
                          [](uint8_t a, char m) { return a == static_cast<uint8_t>(m); });
    if (at == b.end()) return b.size();
    std::fill_n(at, magic.size(), 0);
    return static_cast<size_t>(at - b.begin());
}

template <typename Damage>
Bytes With(const Bytes& good, Damage damage) {
    Bytes bytes = good;
    damage(bytes);
    return bytes;
}

namespace elf64 {  // little-endian ELF64
constexpr size_t EI_CLASS = 4;
constexpr size_t E_PHOFF = 32, E_SHOFF = 40, E_PHENTSIZE = 54, E_PHNUM = 56;
constexpr size_t E_SHENTSIZE = 58, E_SHSTRNDX = 62;
constexpr size_t P_TYPE = 0, P_OFFSET = 8, P_FILESZ = 32;
constexpr uint32_t PT_DYNAMIC = 2, PT_INTERP = 3, PT_NOTE = 4;
constexpr size_t DYNAMIC_ENTRY = 16, NOTE_DESCSZ = 4;
constexpr uint64_t DT_DEBUG = 21;

// The file offset and size of the first segment of `type`, or {0, 0}.
inline std::pair<size_t, size_t> SegmentOf(const Bytes& b, uint32_t type) {
    size_t table = Get(b, E_PHOFF, 8), entry = Get(b, E_PHENTSIZE, 2);
    for (size_t i = 0; i < Get(b, E_PHNUM, 2); ++i) {
        size_t at = table + i * entry;
        if (Get(b, at + P_TYPE, 4) == type) return {Get(b, at + P_OFFSET, 8), Get(b, at + P_FILESZ, 8)};
    }
    return {0, 0};
}
}  // namespace elf64

// Of a dynamically linked ELF64 program with a note and an interpreter.
inline std::vector<Copy> ElfCopies(const Bytes& good) {
    using namespace elf64;
    return {
        {"cut-19", Cut(good, 19)},
        {"cut-20", Cut(good, 20)},
        {"cut-63", Cut(good, 63)},
        {"unknown-class", With(good, [](Bytes& b) { Put(b, EI_CLASS, 1, 3); })},
        {"huge-segment-count", With(good, [](Bytes& b) { Put(b, E_PHNUM, 2, 0x7FFF); })},
        {"wrong-segment-size", With(good, [](Bytes& b) { Put(b, E_PHENTSIZE, 2, 32); })},
        {"sections-past-end", With(good, [](Bytes& b) { Put(b, E_SHOFF, 8, ~0ull - 100); })},
        {"wrong-section-size", With(good, [](Bytes& b) { Put(b, E_SHENTSIZE, 2, 40); })},
        {"names-out-of-range", With(good, [](Bytes& b) { Put(b, E_SHSTRNDX, 2, 999); })},
        {"dynamic-without-end", With(good, [](Bytes& b) {
             auto [offset, size] = SegmentOf(b, PT_DYNAMIC);
             for (size_t at = offset; size && at + DYNAMIC_ENTRY <= offset + size; at += DYNAMIC_ENTRY)
                 if (Get(b, at, 8) == 0) Put(b, at, 8, DT_DEBUG);
         })},
        {"note-too-large", With(good, [](Bytes& b) {
             auto [offset, size] = SegmentOf(b, PT_NOTE);
             if (size) Put(b, offset + NOTE_DESCSZ, 4, 0xFFFFFFF0);
         })},
        {"interpreter-without-end", With(good, [](Bytes& b) {
             auto [offset, size] = SegmentOf(b, PT_INTERP);
             if (offset + size <= b.size()) std::memset(b.data() + offset, 'A', size);
         })},
    };
}

namespace macho64 {  // little-endian 64-bit Mach-O
constexpr size_t NCMDS = 16, SIZEOFCMDS = 20, FIRST_COMMAND = 32;
constexpr size_t CMDSIZE = 4, DATAOFF = 8;
constexpr uint32_t LC_CODE_SIGNATURE = 0x1D, LC_BUILD_VERSION = 0x32;
constexpr uint32_t LC_REQ_DYLD = 0x80000000, LC_VERSION_MIN_MACOSX = 0x24;

// The offset of the first load command `cmd`, or 0.
inline size_t CommandOf(const Bytes& b, uint32_t cmd) {
    size_t at = FIRST_COMMAND;
    for (uint32_t i = 0; i < Get(b, NCMDS, 4) && at < b.size(); ++i, at += Get(b, at + CMDSIZE, 4))
        if (Get(b, at, 4) == cmd) return at;
    return 0;
}
}  // namespace macho64

// Of a signed 64-bit Mach-O program.
inline std::vector<Copy> MachOCopies(const Bytes& good) {
    using namespace macho64;
    return {
        {"cut-20", Cut(good, 20)},
        {"huge-command-count", With(good, [](Bytes& b) { Put(b, NCMDS, 4, 0xFFFFFFFF); })},
        {"commands-past-end", With(good, [](Bytes& b) { Put(b, SIZEOFCMDS, 4, 0xFFFFFF00); })},
        {"command-of-size-zero", With(good, [](Bytes& b) { Put(b, FIRST_COMMAND + CMDSIZE, 4, 0); })},
        {"version-command-with-dyld-bit", With(good, [](Bytes& b) {
             if (size_t at = CommandOf(b, LC_BUILD_VERSION)) Put(b, at, 4, LC_REQ_DYLD | LC_VERSION_MIN_MACOSX);
         })},
        {"signature-past-end", With(good, [](Bytes& b) {
             if (size_t at = CommandOf(b, LC_CODE_SIGNATURE)) Put(b, at + DATAOFF, 4, 0xFFFFFF00);
         })},
    };
}

}  // namespace damage
