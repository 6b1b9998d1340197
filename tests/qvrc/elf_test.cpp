// The scanner on programs that real toolchains built (ELF from GCC, Clang,
// Go and Rust; PE from Go), and on damaged copies of one of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language_markers.h"
#include "fixture_files.h"

namespace {

using fixtures::Bytes;
using fixtures::ExpectLines;
using fixtures::Fixture;

// The versions the toolchains report of themselves, passed in by the build.
const std::string GCC = "GCC " QVR_GCC_VERSION " (";
// Complete, unlike the GCC text with its open parenthesis, so a case can go on after it, as
// clang-pie does with a comma and the GCC text. The version macros must be string literals for
// this joining to compile.
const std::string CLANG = "Clang " QVR_CLANG_VERSION " (Debian)";
// The module path is part of the expected line, so the Go fixtures must be built from a module of
// this name.
const std::string GO = "Go " QVR_GO_VERSION " (module example.com/hello)";
const std::string RUST = "Rust (rustc " QVR_RUSTC_VERSION ")";

// Each case lists just the lines it cares about; further lines in the scanner's output do not fail
// it.
TEST(ElfToolchainTest, EachProgramShowsWhatBuiltItAndHowItIsLinkedAndHardened) {
    // Used as a prefix: the hardened case adds the needed library, the Rust case "..." to accept
    // whatever follows.
    const std::string interpreter = "linked: dynamically, interpreter /lib64/ld-linux-x86-64.so.2";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    const Case cases[] = {
        {"gcc-hardened", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                          "built with: " + GCC + "...", "build id: ...",
                          "hardening: PIE, NX stack, full RELRO, stack protector, fortified (2 functions)",
                          interpreter + ", needs libc.so.6"}},
        {"gcc-plain", {"ELF 64-bit LSB executable, x86-64, not stripped",
                       "hardening: no PIE, executable stack, no RELRO, no stack protector, no fortified calls"}},
        {"gcc-default", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                         "hardening: PIE, NX stack, partial RELRO, no stack protector, no fortified calls"}},
        {"gcc-static", {"ELF 64-bit LSB executable, x86-64, not stripped", "linked: statically"}},
        {"gcc-stripped", {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
                          "hardening: PIE, NX stack, partial RELRO, stack protector, fortified (2 functions)"}},
        {"gcc-debuglink", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                           "build id: ..., debug file gcc-debuglink.debug"}},
        {"gcc-shared", {"ELF 64-bit LSB shared object, x86-64, not stripped",
                        "hardening: NX stack, partial RELRO, no stack protector, no fortified calls",
                        "linked: dynamically as libgreet.so.1, needs libc.so.6"}},
        {"gcc-object", {"ELF 64-bit LSB relocatable, x86-64", "built with: " + GCC + "..."}},
        {"clang-pie", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                       "built with: " + CLANG + ", " + GCC + "..."}},
        {"clang-mips-linux-gnu", {"ELF 32-bit MSB executable, MIPS, not stripped",
                                  "built with: " + CLANG, "linked: statically"}},
        {"clang-powerpc64-linux-gnu", {"ELF 64-bit MSB executable, PowerPC64, not stripped",
                                       "built with: " + CLANG, "linked: statically"}},
        {"clang-i386-linux-gnu", {"ELF 32-bit LSB executable, x86, not stripped", "built with: " + CLANG}},
        {"go-linux-amd64", {"ELF 64-bit LSB executable, x86-64, stripped", "built with: " + GO,
                            "linked: statically"}},
        {"go-windows-386.exe", {"PE32 executable (EXE) for i386, console subsystem", "built with: " + GO}},
        {"go-windows-amd64.exe", {"PE32+ executable (EXE) for AMD64, console subsystem", "built with: " + GO}},
        {"rust-linux", {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
                        "built with: " + RUST + ", " + GCC + "...", interpreter + "..."}},
    };
    for (const Case& c : cases) {
        // All cases fail at the same source line in ExpectLines, so the trace is what tells which
        // fixture was at fault.
        SCOPED_TRACE(c.fixture);
        // A fixture that was not built fails here and the loop still goes on, since the fatal
        // check inside ExpectLines leaves that function alone.
        ExpectLines(Fixture(c.fixture), c.lines);
    }
}

// ELF64 fields at their published offsets, for damaging a real file.
constexpr size_t E_PHOFF = 32, E_SHOFF = 40, E_PHENTSIZE = 54, E_PHNUM = 56;
constexpr size_t E_SHENTSIZE = 58, E_SHSTRNDX = 62;
// Counted from the start of a program header entry, not of the file as the E_ offsets are.
constexpr size_t P_TYPE = 0, P_OFFSET = 8, P_FILESZ = 32;
constexpr uint32_t PT_DYNAMIC = 2, PT_INTERP = 3, PT_NOTE = 4;
// A dynamic entry is an 8-byte tag and an 8-byte value; a note's descriptor size is its second
// 4-byte word, after the name size.
constexpr size_t DYNAMIC_ENTRY = 16, NOTE_DESCSZ = 4;
// A valid tag other than DT_NULL, so an entry overwritten with it no longer ends the table.
constexpr uint64_t DT_DEBUG = 21;

// Reads a little-endian number of up to 8 bytes from its last byte down: 34 12 with width 2 gives
// 0x12, then 0x1234. Reading past the end throws through at(), which fails the test.
uint64_t Get(const Bytes& b, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;) value = value << 8 | b.at(at + i);
    return value;
}

// The reverse of Get, lowest byte first: 0x7FFF with width 2 is stored as FF 7F. Bits above the
// width are dropped, and a write past the end throws instead of growing the file.
void Put(Bytes& b, size_t at, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i) b.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The file offset and size of the first segment of `type`.
std::pair<size_t, size_t> SegmentOf(const Bytes& b, uint32_t type) {
    // Position and entry size come from the file itself, so call this before damaging those header
    // fields.
    size_t table = Get(b, E_PHOFF, 8), entry = Get(b, E_PHENTSIZE, 2);
    for (size_t i = 0; i < Get(b, E_PHNUM, 2); ++i) {
        size_t at = table + i * entry;
        if (Get(b, at + P_TYPE, 4) == type) return {Get(b, at + P_OFFSET, 8), Get(b, at + P_FILESZ, 8)};
    }
    // A non-fatal failure, because googletest's fatal assertions cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "no segment of type " << type;
    return {0, 0};
}

// Works on a copy, so each case has one damage and the good bytes serve them all. The plain
// function pointer accepts lambdas without captures only; the offsets they use are constants at
// namespace scope and need none.
Bytes Damaged(const Bytes& good, void (*damage)(Bytes&)) {
    Bytes bytes = good;
    damage(bytes);
    return bytes;
}

TEST(ElfDamageTest, EachDamageGivesAProblemLineAndTheRestStillShows) {
    const Bytes good = Fixture("gcc-hardened");
    // Stops the test before the cuts below form iterators up to 63 bytes in, which an empty or
    // tiny fixture would not have.
    ASSERT_GT(good.size(), 4096u);
    // The full first line, expected where the damage leaves intact what the scanner needs to tell
    // a PIE from a shared object.
    const std::string pie = "ELF 64-bit LSB position-independent executable, x86-64, not stripped";
    struct Case {
        const char* damage;
        Bytes bytes;
        std::string first, problem;
    };
    // The cuts sit on field borders: the type is at 16 and the machine at 18, so 19 bytes lose
    // half the machine, 20 bytes hold both, and 63 are one short of the whole header. Without
    // program headers the scanner names both readings of the type. The section offset ~0ull - 100
    // is so near the top that adding two 64-byte entries, 128 bytes, wraps around 64 bits.
    const Case cases[] = {
        {"cut after 19 bytes", Bytes(good.begin(), good.begin() + 19), "ELF 64-bit LSB",
         "problem: ELF header truncated"},
        {"cut after 20 bytes", Bytes(good.begin(), good.begin() + 20),
         "ELF 64-bit LSB shared object or position-independent executable, x86-64",
         "problem: ELF header truncated"},
        {"cut after 63 bytes", Bytes(good.begin(), good.begin() + 63),
         "ELF 64-bit LSB shared object or position-independent executable, x86-64",
         "problem: ELF header truncated"},
        {"huge segment count", Damaged(good, [](Bytes& b) { Put(b, E_PHNUM, 2, 0x7FFF); }), "ELF 64-bit LSB ...",
         "problem: program header count 32767 exceeds 256"},
        {"wrong segment entry size", Damaged(good, [](Bytes& b) { Put(b, E_PHENTSIZE, 2, 32); }), "ELF 64-bit LSB ...",
         "problem: program header entry size 32, expected 56"},
        {"sections past the end", Damaged(good, [](Bytes& b) { Put(b, E_SHOFF, 8, ~0ull - 100); }), "ELF 64-bit LSB ...",
         "problem: section header table truncated"},
        {"wrong section entry size", Damaged(good, [](Bytes& b) { Put(b, E_SHENTSIZE, 2, 40); }), "ELF 64-bit LSB ...",
         "problem: section header entry size 40, expected 64"},
        {"name table out of range", Damaged(good, [](Bytes& b) { Put(b, E_SHSTRNDX, 2, 999); }), pie,
         "problem: section name table index 999 out of range"},
        {"dynamic table without end", Damaged(good, [](Bytes& b) {
             auto [offset, size] = SegmentOf(b, PT_DYNAMIC);
             // Replaces each null tag, not just the first, since a table may have spare null
             // entries behind its terminator and any one left would still end it.
             for (size_t at = offset; at + DYNAMIC_ENTRY <= offset + size; at += DYNAMIC_ENTRY)
                 if (Get(b, at, 8) == 0) Put(b, at, 8, DT_DEBUG);
         }), pie, "problem: dynamic table not terminated by DT_NULL"},
        {"note larger than its segment", Damaged(good, [](Bytes& b) {
             // With a 12-byte note header and a 4-byte name, this size adds up to exactly 2^32,
             // which is 0 in 32-bit arithmetic; a bounds check that wraps would let it pass.
             Put(b, SegmentOf(b, PT_NOTE).first + NOTE_DESCSZ, 4, 0xFFFFFFF0);
         }), pie, "problem: note at offset ..."},
        {"interpreter without end", Damaged(good, [](Bytes& b) {
             auto [offset, size] = SegmentOf(b, PT_INTERP);
             // Overwrites the closing NUL too while the segment keeps its size, so the path runs
             // to the segment's end unterminated.
             std::memset(b.data() + offset, 'A', size);
         }), pie, "problem: interpreter path truncated or not terminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // The first text must match the first line; the problem may stand on any line.
        ExpectLines(c.bytes, {c.first, c.problem});
    }
}

TEST(RustMarkerTest, VersionFromTheSourcePathOrItsCommit) {
    struct Case {
        std::string data, marker;
    };
    // A release number in the path is used as it stands, and a known commit is turned into its
    // release. An unknown commit of 40 digits is shown by its first nine, with backslashes
    // accepted as separators. A hash of 16 digits or a version that is no number gives no marker.
    const Case cases[] = {
        {"x/usr/src/rustc-1.63.0/library/core/src/fmt/mod.rs", "Rust (rustc 1.63.0)"},
        {"/rustc/4b91a6ea7258a947e59c6522cd5898e7c0a6a88f/library/std/src/io.rs", "Rust (rustc 1.63.0)"},
        {"/rustc/0123456789abcdef0123456789abcdef01234567\\library\\core", "Rust (rustc commit 012345678)"},
        {"/rustc/0123456789abcdef/library/ /usr/src/rustc-x/", ""},
        {"no marker at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The bytes end with the text's last character and carry no NUL, so the search has to stop
        // at the end of the data.
        EXPECT_EQ(qvrc::RustMarker(Bytes(c.data.begin(), c.data.end())), c.marker);
    }
}

}  // namespace
