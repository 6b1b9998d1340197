// ELF headers laid out from the published format, and damaged copies of a
// real program of GCC's, each with one fault, made with the format's
// published field offsets (not the parser's).
#include "damage.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace fixtures::elf {
namespace {

namespace elf64 {  // little-endian ELF64
constexpr size_t EI_CLASS = 4, E_TYPE = 16;
constexpr uint16_t ET_DYN = 3;
constexpr size_t E_PHOFF = 32, E_SHOFF = 40, E_PHENTSIZE = 54, E_PHNUM = 56;
constexpr size_t E_SHENTSIZE = 58, E_SHSTRNDX = 62;
constexpr size_t P_TYPE = 0, P_OFFSET = 8, P_FILESZ = 32;
constexpr uint32_t PT_DYNAMIC = 2, PT_INTERP = 3, PT_NOTE = 4;
constexpr size_t DYNAMIC_ENTRY = 16, NOTE_DESCSZ = 4;
constexpr uint64_t DT_DEBUG = 21;

// The file offset and size of the first segment of `type`, or {0, 0}.
std::pair<size_t, size_t> SegmentOf(const Bytes& b, uint32_t type) {
    size_t table = Get(b, E_PHOFF, 8), entry = Get(b, E_PHENTSIZE, 2);
    for (size_t i = 0; i < Get(b, E_PHNUM, 2); ++i) {
        size_t at = table + i * entry;
        if (Get(b, at + P_TYPE, 4) == type)
            return {Get(b, at + P_OFFSET, 8), Get(b, at + P_FILESZ, 8)};
    }
    return {0, 0};
}

constexpr uint32_t PT_LOAD = 1;
constexpr size_t P_VADDR = 16;

// The address a file offset is loaded at, through the loaded segments.
uint64_t AddressOf(const Bytes& b, size_t offset) {
    size_t table = Get(b, E_PHOFF, 8), entry = Get(b, E_PHENTSIZE, 2);
    for (size_t i = 0; i < Get(b, E_PHNUM, 2); ++i) {
        size_t at = table + i * entry, start = Get(b, at + P_OFFSET, 8);
        if (Get(b, at + P_TYPE, 4) == PT_LOAD && offset >= start &&
            offset < start + Get(b, at + P_FILESZ, 8))
            return Get(b, at + P_VADDR, 8) + (offset - start);
    }
    return 0;
}
}  // namespace elf64

// Of a dynamically linked ELF64 program with a note and an interpreter.
std::vector<Fixture> ElfCopies(const Bytes& good) {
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
        {"dynamic-without-end", With(good,
                                     [](Bytes& b) {
                                         auto [offset, size] = SegmentOf(b, PT_DYNAMIC);
                                         for (size_t at = offset;
                                              size && at + DYNAMIC_ENTRY <= offset + size;
                                              at += DYNAMIC_ENTRY)
                                             if (Get(b, at, 8) == 0) Put(b, at, 8, DT_DEBUG);
                                     })},
        {"note-too-large", With(good,
                                [](Bytes& b) {
                                    auto [offset, size] = SegmentOf(b, PT_NOTE);
                                    if (size) Put(b, offset + NOTE_DESCSZ, 4, 0xFFFFFFF0);
                                })},
        {"interpreter-without-end", With(good,
                                         [](Bytes& b) {
                                             auto [offset, size] = SegmentOf(b, PT_INTERP);
                                             if (offset + size <= b.size())
                                                 std::memset(b.data() + offset, 'A', size);
                                         })},
        {"empty-interpreter", With(good,
                                   [](Bytes& b) {
                                       auto [offset, size] = SegmentOf(b, PT_INTERP);
                                       if (offset + size <= b.size())
                                           std::memset(b.data() + offset, 0, size);
                                   })},
    };
}

Bytes Elf(bool wide, bool big, uint16_t type, uint16_t machine) {
    Builder b(wide ? 64 : 52);
    b.At(0)
        .Text(
            "\x7F"
            "ELF")
        .U8(wide ? 2 : 1)
        .U8(big ? 2 : 1)
        .U8(1);
    b.At(16);
    if (big)
        b.U16BE(type).U16BE(machine);
    else
        b.U16(type).U16(machine);
    return b.Done();
}

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"elf64-so", Elf(true, false, 3, 62)},
        {"elf32-be-exec", Elf(false, true, 2, 8)},
        {"elf-truncated", Text("\x7F"
                               "ELF\x02\x01")},
    };
    // Go 1.16's build information, which points at the version's string.
    Bytes go = made("elf/go-linux-amd64");
    if (OldGoBuildInfo(go, elf64::AddressOf, "go1.16.2")) all.push_back({"go-elf-1.16", go});
    // Each damage done to a real program, named as the fuzzer's seeds were.
    Bytes good = made("elf/gcc-hardened");
    if (!good.empty())
        for (Fixture& f : ElfCopies(good))
            all.push_back({"elf-damaged-" + f.name, std::move(f.bytes)});
    // A static program made a shared object by its type alone: no dynamic
    // table, no interpreter; the kernel runs it at a base of its choosing.
    Bytes static_ = made("elf/nasm-static");
    if (!static_.empty())
        all.push_back({"etdyn-no-dynamic",
                       With(static_, [](Bytes& b) { Put(b, elf64::E_TYPE, 2, elf64::ET_DYN); })});
    return all;
}

}  // namespace fixtures::elf
