// The scanner on programs that real toolchains built (ELF from GCC, Clang,
// Go and Rust; PE from Go and Rust), and on damaged copies of one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "damaged_copies.h"
#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"
#include "toolchain_fixtures.h"

namespace {

using toolchain::Bytes;
using toolchain::ExpectLines;

// The versions the toolchains report of themselves, passed in by the build.
const std::string GCC = "GCC " QVR_GCC_VERSION " (";
// QVR_CLANG_VERSION has to expand to a quoted string literal, since it is joined to its neighbours
// by literal concatenation; a bare number would not compile. Unlike GCC, whose text stops after an
// open parenthesis and needs a "..." behind it, this one is complete and can end a row.
const std::string CLANG = "Clang " QVR_CLANG_VERSION " (Debian)";
// The module path is that of the Go program the fixtures are built from, so renaming that module
// means changing this string. It is expected just where the build information is intact; the test
// without that information spells out the version alone.
const std::string GO = "Go " QVR_GO_VERSION " (module example.com/hello)";
// The same wording that RustMarker gives for a version in the marker tests below, here with the
// version of the toolchain in use.
const std::string RUST = "Rust (rustc " QVR_RUSTC_VERSION ")";

// Each row scans one undamaged program and names just the lines it is about, so a line missing
// from a row is not a claim that the scanner leaves it out: the gcc-plain row, for instance, says
// nothing of compiler or linkage.
TEST(ElfToolchainTest, EachProgramShowsWhatBuiltItAndHowItIsLinkedAndHardened) {
    const std::string interpreter = "linked: dynamically, interpreter /lib64/ld-linux-x86-64.so.2";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    // The rows differ by one property at a time where they can. A hardening line for a library
    // starts at "NX stack", as in gcc-shared, because being position-independent says nothing
    // special about a library, while a program shows "PIE" or "no PIE". A row may expect two
    // compilers in a fixed order: clang-pie wants Clang first and then GCC, whereas
    // clang-mips-linux-gnu wants Clang alone.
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
        {"gcc-static-pie", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                            "linked: statically (static PIE)",
                            // Its dynamic symbols serve its own relocation; the C library in it
                            // brings the guard.
                            "hardening: PIE, NX stack, partial RELRO, stack protector, ..."}},
        {"gcc-stripped", {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
                          "hardening: PIE, NX stack, partial RELRO, stack protector, fortified (2 functions)"}},
        {"gcc-debuglink", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                           "build id: ..., debug file gcc-debuglink.debug"}},
        {"gcc-shared", {"ELF 64-bit LSB shared object, x86-64, not stripped",
                        "hardening: NX stack, partial RELRO, no stack protector, no fortified calls",
                        "linked: dynamically as libgreet.so.1, needs libc.so.6"}},
        // An interpreter but no debugger's entry: a module that can be run, not a program.
        {"gcc-runnable-module", {"ELF 64-bit LSB shared object, x86-64, not stripped",
                                 "linked: dynamically, interpreter /lib64/ld-linux-x86-64.so.2, ..."}},
        // A library that needs no others is loaded dynamically all the same.
        {"gcc-module-alone", {"ELF 64-bit LSB shared object, x86-64, not stripped", "linked: dynamically"}},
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
        {"rust-windows-amd64.exe", {"PE32+ executable (EXE) for AMD64, console subsystem",
                                    "built with: " + RUST + ", MinGW-w64..."}},
        {"gccgo-linux", {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                         "built with: Go (gccgo), " + GCC + "..."}},
        {"gccgo-stripped", {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
                            "built with: Go (gccgo), " + GCC + "..."}},
        {"rust-linux", {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
                        "built with: " + RUST + ", " + GCC + "...", interpreter + "..."}},
    };
    for (const Case& c : cases) {
        // The trace lives for one turn of the loop, so a failure reported from inside ExpectLines
        // still says which fixture it belongs to.
        SCOPED_TRACE(c.fixture);
        ExpectLines(RequiredFixture(c.fixture), c.lines);
    }
}

// Each copy carries one kind of damage, and its row pairs the problem line with as much of the
// first line as the remaining bytes still support.
TEST(ElfDamageTest, EachDamageGivesAProblemLineAndTheRestStillShows) {
    const Bytes good = RequiredFixture("gcc-hardened");
    // An assertion rather than an expectation: it ends the test before damaged copies are made
    // from a missing or far too short program.
    ASSERT_GT(good.size(), 4096u);
    std::map<std::string, Bytes> copies = damage::ByName(damage::ElfCopies(good));
    const std::string pie = "ELF 64-bit LSB position-independent executable, x86-64, not stripped";
    // An ELF file of type ET_DYN may be a library or a position-independent program, and the
    // header alone does not tell which. When the rest is cut off, the first line therefore names
    // both and says nothing about stripping.
    const std::string cut = "ELF 64-bit LSB shared object or position-independent executable, x86-64";
    struct Case {
        const char* damage;
        std::string first, problem;
    };
    // The cut points sit on field borders of the 64-byte ELF64 header. The machine field takes
    // bytes 18 and 19, so 19 bytes leave it incomplete and the line stops at "LSB"; 20 bytes give
    // type and machine; 63 are still one short of a whole header. The wrong entry sizes 32 and 40
    // are those of 32-bit ELF, where a 64-bit file needs 56 and 64.
    const Case cases[] = {
        {"cut-19", "ELF 64-bit LSB", "problem: ELF header truncated"},
        {"cut-20", cut, "problem: ELF header truncated"},
        {"cut-63", cut, "problem: ELF header truncated"},
        {"unknown-class", "ELF unknown class LSB shared object or position-independent executable, x86-64",
         "problem: unknown ELF class 3"},
        {"huge-segment-count", "ELF 64-bit LSB ...", "problem: program header count 32767 exceeds 256"},
        {"wrong-segment-size", "ELF 64-bit LSB ...", "problem: program header entry size 32, expected 56"},
        {"sections-past-end", "ELF 64-bit LSB ...", "problem: section header table truncated"},
        {"wrong-section-size", "ELF 64-bit LSB ...", "problem: section header entry size 40, expected 64"},
        {"names-out-of-range", pie, "problem: section name table index 999 out of range"},
        {"dynamic-without-end", pie, "problem: dynamic table not terminated by DT_NULL"},
        {"note-too-large", pie, "problem: note at offset ..."},
        {"interpreter-without-end", pie, "problem: interpreter path truncated or not terminated"},
    };
    // With distinct names in the table and the lookup below, equal sizes mean that copies and rows
    // match one to one. A new kind of damage without a row fails here instead of going untested.
    ASSERT_EQ(copies.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Checked before the lookup because operator[] on a map would insert an empty file for an
        // unknown name, and the scan would then run on nothing.
        ASSERT_TRUE(copies.count(c.damage));
        ExpectLines(copies[c.damage], {c.first, c.problem});
    }
}

// Machines by the names of the published list, never as a number.
TEST(ElfToolchainTest, MachinesOfEveryKindByName) {
    // The rows mix word size and byte order, since the machine number has to be read in the file's
    // own order: m68k and Lanai are big-endian, VE is 64-bit. Relocatable files end at the
    // machine's name, with no word on stripping.
    const std::pair<const char*, const char*> cases[] = {
        {"clang-avr.o", "ELF 32-bit LSB relocatable, AVR"},
        {"clang-msp430.o", "ELF 32-bit LSB relocatable, MSP430"},
        {"clang-hexagon.o", "ELF 32-bit LSB relocatable, Hexagon"},
        {"clang-m68k.o", "ELF 32-bit MSB relocatable, m68k"},
        {"clang-lanai.o", "ELF 32-bit MSB relocatable, Lanai"},
        {"clang-ve.o", "ELF 64-bit LSB relocatable, NEC VE"},
    };
    for (const auto& [fixture, line] : cases) {
        SCOPED_TRACE(fixture);
        ExpectLines(RequiredFixture(fixture), {line});
    }
}

// The C library defines the stack guard's failure routine instead of
// importing it; its own code calls it.
TEST(ElfToolchainTest, TheCLibraryHasTheStackProtectorItProvides) {
    ExpectLines(RequiredFixture("debian-libc.so.6"),
                {"ELF 64-bit LSB shared object, x86-64, stripped", "hardening: ..., stack protector, ..."});
}

// Go's build information gone (its magic overwritten, as stripping tools
// do) or from before Go 1.18 (no inline version: the flags byte cleared):
// the version comes from the runtime's version string and the function
// table's header. The offsets are the build information's published ones.
TEST(ElfToolchainTest, GoWithoutBuildInformationFromItsTableAndVersionString) {
    for (const char* fixture : {"go-linux-amd64", "go-linux-pie"}) {
        SCOPED_TRACE(fixture);
        const Bytes good = RequiredFixture(fixture);
        // Two independent copies: one loses the magic, the other keeps it and changes only its
        // flags. EraseGoBuildInfo works on its argument in place and returns where the information
        // lay, an offset that holds for both because the copies are the same size.
        Bytes stripped = good, old = good;
        size_t info = damage::EraseGoBuildInfo(stripped);
        // The offset indexes the second copy below, so one outside the file has to end the test
        // here.
        ASSERT_LT(info, good.size());
        // The magic takes 14 bytes, 0 to 13; byte 14 is the pointer size and byte 15 the flags.
        old[info + 15] = 0;  // flags: version and module not inline
        ExpectLines(stripped, {"ELF 64-bit LSB ...", "built with: Go " QVR_GO_VERSION});
        ExpectLines(old, {"ELF 64-bit LSB ...", "built with: Go " QVR_GO_VERSION});
    }
}

// The function table's header picks the releases; the newest version
// string among them is the runtime's (release tags name older ones).
TEST(GoMarksTest, VersionMustAgreeWithTheTableGeneration) {
    // A table header is a four-byte magic in the target's byte order, two zero bytes, the
    // instruction size quantum and the pointer size. The third header below differs from this one
    // in a single padding byte, which is enough to reject it.
    const Bytes go118{0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8};
    const Bytes go116BigEndian{0xFF, 0xFF, 0xFF, 0xFA, 0, 0, 4, 8};
    const Bytes notATable{0xF0, 0xFF, 0xFF, 0xFF, 0, 1, 1, 8};
    struct Case {
        Bytes header;
        std::string strings, name;
    };
    // The first row needs its length, 32, because a string built from a plain literal would stop
    // at the first zero byte. Its table fits Go 1.18 and 1.19: 1.17 is too old, 1.20.1 too new,
    // and 1.19.8 beats 1.18. In the second row both versions touch an "x", so neither counts as a
    // whole word and the range is given instead. In the last, 1.2 is too old for the table and
    // 1.99999 is no plausible release.
    const Case cases[] = {
        {go118, std::string("go1.17\0go1.18\0go1.19.8\0go1.20.1\0", 32), "Go 1.19.8"},
        {go118, "xgo1.19.8 and go1.18.2x", "Go (1.18 or 1.19)"},
        {go118, "", "Go (1.18 or 1.19)"},
        {go116BigEndian, std::string("go1.16.15\0go1.17rc1\0", 21), "Go 1.17rc1"},
        {notATable, "go1.19.8", ""},
        {Bytes{0xF1, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8}, "go1.26.5 go1.2 go1.99999", "Go 1.26.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        // Building the bytes from iterators keeps the zero bytes that separate the version
        // strings.
        EXPECT_EQ(qvrc::GoFromTable(c.header, Bytes(c.strings.begin(), c.strings.end())), c.name);
    }
}

TEST(RustMarkerTest, VersionFromTheSourcePathOrItsCommit) {
    struct Case {
        std::string data, marker;
    };
    // A release path carries the version itself. A commit path needs 40 hex digits: a known commit
    // becomes its release, an unknown one is shown by its first nine digits, and backslashes serve
    // as separators too. The fourth row has a commit of 16 digits and a "rustc-x" without a
    // version, so neither half may give a marker.
    const Case cases[] = {
        {"x/usr/src/rustc-1.63.0/library/core/src/fmt/mod.rs", "Rust (rustc 1.63.0)"},
        {"/rustc/4b91a6ea7258a947e59c6522cd5898e7c0a6a88f/library/std/src/io.rs", "Rust (rustc 1.63.0)"},
        {"/rustc/0123456789abcdef0123456789abcdef01234567\\library\\core", "Rust (rustc commit 012345678)"},
        {"/rustc/0123456789abcdef/library/ /usr/src/rustc-x/", ""},
        {"no marker at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(qvrc::RustMarker(Bytes(c.data.begin(), c.data.end())), c.marker);
    }
}

}  // namespace
