// The scanner on ELF programs that real toolchains built (GCC, Clang, Go,
// gccgo and Rust), on damaged copies of one of them, and on laid-out headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "damage.h"
#include "expect_lines.h"

namespace {

using expect::Bytes;
using expect::ExpectLines;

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

TEST(ElfToolchainTest, EachProgramShowsWhatBuiltItAndHowItIsLinkedAndHardened) {
    const std::string interpreter = "linked: dynamically, interpreter /lib64/ld-linux-x86-64.so.2";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    const Case cases[] = {
        {"elf/gcc-hardened",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "built with: " + GCC + "...", "build id: ...",
          "hardening: PIE, NX stack, full RELRO, stack protector, fortified (2 functions)",
          interpreter + ", needs libc.so.6"}},
        {"elf/gcc-plain",
         {"ELF 64-bit LSB executable, x86-64, not stripped",
          "hardening: no PIE, executable stack, no RELRO, no stack protector, no fortified calls"}},
        {"elf/gcc-default",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "hardening: PIE, NX stack, partial RELRO, no stack protector, no fortified calls"}},
        {"elf/gcc-static",
         {"ELF 64-bit LSB executable, x86-64, not stripped", "linked: statically"}},
        {"elf/gcc-static-pie",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "linked: statically (static PIE)",
          // Its dynamic symbols serve its own relocation; the C library in it
          // brings the guard.
          "hardening: PIE, NX stack, partial RELRO, stack protector, ..."}},
        {"elf/gcc-stripped",
         {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
          "hardening: PIE, NX stack, partial RELRO, stack protector, fortified (2 functions)"}},
        {"elf/gcc-debuglink",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "build id: ..., debug file gcc-debuglink.debug"}},
        {"elf/gcc-shared",
         {"ELF 64-bit LSB shared object, x86-64, not stripped",
          "hardening: NX stack, partial RELRO, no stack protector, no fortified calls",
          "linked: dynamically as libgreet.so.1, needs libc.so.6"}},
        // An interpreter but no debugger's entry: a module that can be run, not a program.
        {"elf/gcc-runnable-module",
         {"ELF 64-bit LSB shared object, x86-64, not stripped",
          "linked: dynamically, interpreter /lib64/ld-linux-x86-64.so.2, ..."}},
        // A library that needs no others is loaded dynamically all the same.
        {"elf/gcc-module-alone",
         {"ELF 64-bit LSB shared object, x86-64, not stripped", "linked: dynamically"}},
        {"elf/gcc-object", {"ELF 64-bit LSB relocatable, x86-64", "built with: " + GCC + "..."}},
        {"elf/clang-pie",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "built with: " + CLANG + ", " + GCC + "..."}},
        {"elf/clang-mips-linux-gnu",
         {"ELF 32-bit MSB executable, MIPS, not stripped", "built with: " + CLANG,
          "linked: statically"}},
        {"elf/clang-powerpc64-linux-gnu",
         {"ELF 64-bit MSB executable, PowerPC64, not stripped", "built with: " + CLANG,
          "linked: statically"}},
        {"elf/clang-i386-linux-gnu",
         {"ELF 32-bit LSB executable, x86, not stripped", "built with: " + CLANG}},
        {"elf/go-linux-amd64",
         {"ELF 64-bit LSB executable, x86-64, stripped", "built with: " + GO,
          "linked: statically"}},
        {"elf/gccgo-linux",
         {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
          "built with: Go (gccgo), " + GCC + "..."}},
        {"elf/gccgo-stripped",
         {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
          "built with: Go (gccgo), " + GCC + "..."}},
        {"elf/rust-linux",
         {"ELF 64-bit LSB position-independent executable, x86-64, stripped",
          "built with: " + RUST + ", " + GCC + "...", interpreter + "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ExpectLines(RequiredFixture(c.fixture), c.lines);
    }
}

// Programs of the toolchains that leave their marks, by the real tools
// (make_toolchains.sh): each named, with its version where the mark has
// one, the language before the C compiler that built its runtime. FASM's
// program, NASM's without debug information and the single executable's
// host before injection have no mark of theirs.
TEST(ElfToolchainTest, OtherToolchainsAreNamedByTheirMarks) {
    struct Case {
        const char* fixture;
        std::string line;  // "" for no built-with line
    };
    const Case cases[] = {
        {"elf/ghc-hello", "built with: Haskell (GHC 9.0.2), " + GCC + "..."},
        // Without .comment: the version from the runtime's own texts.
        {"elf/ghc-no-comment", "built with: Haskell (GHC 9.0.2)"},
        {"elf/fpc-hello", "built with: Free Pascal 3.2.2+dfsg-20"},
        {"elf/nim-hello", "built with: Nim, " + GCC + "..."},
        {"elf/gdc-hello", "built with: D (GDC), " + GCC + "..."},
        {"elf/ldc-hello", "built with: D (LDC 1.30.0), " + GCC + "..."},
        {"elf/ocaml-hello", "built with: OCaml, " + GCC + "..."},
        {"elf/ocaml-custom", "built with: OCaml 4.13.1 bytecode, " + GCC + "..."},
        {"elf/gfortran-hello", "built with: Fortran (gfortran), " + GCC + "..."},
        {"elf/gnat-hello", "built with: Ada (GNAT " QVR_GCC_VERSION "), " + GCC + "..."},
        {"elf/nasm-debug", "built with: NASM 2.16.01"},
        {"elf/tcc-hello", "built with: Tiny C (likely, by its layout)"},
        {"elf/sea-elf", "built with: Node.js single executable, " + GCC + "..."},
        {"elf/sea-host-elf", "built with: " + GCC + "..."},
        {"elf/fasm-hello", ""},
        {"elf/nasm-hello", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::vector<std::string> lines = expect::ScanLines(RequiredFixture(c.fixture));
        std::string built;
        for (const std::string& line : lines)
            if (line.rfind("built with: ", 0) == 0) built = line;
        if (c.line.empty())
            EXPECT_EQ(built, "");
        else
            EXPECT_TRUE(expect::Matches(built, c.line)) << built;
    }
}

TEST(ElfDamageTest, EachDamageGivesAProblemLineAndTheRestStillShows) {
    ASSERT_GT(RequiredFixture("elf/gcc-hardened").size(), 4096u);
    std::map<std::string, Bytes> copies;
    for (const fixtures::Fixture& f : LaidOutStartingWith("elf", "elf-damaged-"))
        copies[f.name.substr(std::string("elf-damaged-").size())] = f.bytes;
    const std::string pie = "ELF 64-bit LSB position-independent executable, x86-64, not stripped";
    const std::string cut =
        "ELF 64-bit LSB shared object or position-independent executable, x86-64";
    struct Case {
        const char* damage;
        std::string first, problem;
    };
    const Case cases[] = {
        {"cut-19", "ELF 64-bit LSB", "problem: ELF header truncated"},
        {"cut-20", cut, "problem: ELF header truncated"},
        {"cut-63", cut, "problem: ELF header truncated"},
        {"unknown-class",
         "ELF unknown class LSB shared object or position-independent executable, x86-64",
         "problem: unknown ELF class 3"},
        {"huge-segment-count", "ELF 64-bit LSB ...",
         "problem: program header count 32767 exceeds 256"},
        {"wrong-segment-size", "ELF 64-bit LSB ...",
         "problem: program header entry size 32, expected 56"},
        {"sections-past-end", "ELF 64-bit LSB ...", "problem: section header table truncated"},
        {"wrong-section-size", "ELF 64-bit LSB ...",
         "problem: section header entry size 40, expected 64"},
        {"names-out-of-range", pie, "problem: section name table index 999 out of range"},
        {"dynamic-without-end", pie, "problem: dynamic table not terminated by DT_NULL"},
        {"note-too-large", pie, "problem: note at offset ..."},
        {"interpreter-without-end", pie, "problem: interpreter path truncated or not terminated"},
        {"empty-interpreter", pie, "problem: empty interpreter path"},
    };
    ASSERT_EQ(copies.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        ASSERT_TRUE(copies.count(c.damage));
        ExpectLines(copies[c.damage], {c.first, c.problem});
    }
}

// Machines by the names of the published list, never as a number.
TEST(ElfToolchainTest, MachinesOfEveryKindByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"elf/clang-avr.o", "ELF 32-bit LSB relocatable, AVR"},
        {"elf/clang-msp430.o", "ELF 32-bit LSB relocatable, MSP430"},
        {"elf/clang-hexagon.o", "ELF 32-bit LSB relocatable, Hexagon"},
        {"elf/clang-m68k.o", "ELF 32-bit MSB relocatable, m68k"},
        {"elf/clang-lanai.o", "ELF 32-bit MSB relocatable, Lanai"},
        {"elf/clang-ve.o", "ELF 64-bit LSB relocatable, NEC VE"},
    };
    for (const auto& [fixture, line] : cases) {
        SCOPED_TRACE(fixture);
        ExpectLines(RequiredFixture(fixture), {line});
    }
}

// The C library defines the stack guard's failure routine instead of
// importing it; its own code calls it.
TEST(ElfToolchainTest, TheCLibraryHasTheStackProtectorItProvides) {
    ExpectLines(
        RequiredFixture("elf/debian-libc.so.6"),
        {"ELF 64-bit LSB shared object, x86-64, stripped", "hardening: ..., stack protector, ..."});
}

// Go's build information gone (its magic overwritten, as stripping tools
// do) or from before Go 1.18 (no inline version: the flags byte cleared):
// the version comes from the runtime's version string and the function
// table's header. The offsets are the build information's published ones.
TEST(ElfToolchainTest, GoWithoutBuildInformationFromItsTableAndVersionString) {
    for (const char* fixture : {"elf/go-linux-amd64", "elf/go-linux-pie"}) {
        SCOPED_TRACE(fixture);
        const Bytes good = RequiredFixture(fixture);
        Bytes stripped = good, old = good;
        size_t info = fixtures::EraseGoBuildInfo(stripped);
        ASSERT_LT(info, good.size());
        old[info + 15] = 0;  // flags: version and module not inline
        ExpectLines(stripped, {"ELF 64-bit LSB ...", "built with: Go " QVR_GO_VERSION});
        ExpectLines(old, {"ELF 64-bit LSB ...", "built with: Go " QVR_GO_VERSION});
    }
    // Go 1.16's build information (laid_out.cpp): its addresses lead to the
    // version, whatever bytes follow the version's other copies.
    ExpectLines(LaidOut("elf/go-elf-1.16"), {"ELF 64-bit LSB ...", "built with: Go 1.16.2"});
}

// Packing: loaded bytes at packed entropy together with a sign of shape.
// The same layouts with the payload plain are not packed, nor are programs
// that show the signs or the density alone.
TEST(ElfPackingTest, DenseLoadedBytesAndASignOfShape) {
    const std::pair<const char*, const char*> cases[] = {
        {"elf/packed-rwx-nosections",
         "packed: likely (segment 0 entropy 7.9..., no section headers, writable and executable "
         "segment, static, few symbols)"},
        {"elf/packed-data-nosections",
         "packed: likely (segment 1 entropy 7.9..., no section headers, static, few symbols)"},
        {"elf/packed-rwx-ld",
         "packed: likely (segment 2 entropy 7.9..., writable and executable "
         "segment)"},
        {"elf/plain-rwx-nosections", ""},
        {"elf/plain-rwx-ld", ""},
        {"elf/nasm-static", ""},
        {"elf/gcc-static", ""},
        {"elf/go-linux-amd64", ""},
        {"elf/debian-libc.so.6", ""},
    };
    for (const auto& [fixture, packed] : cases) {
        SCOPED_TRACE(fixture);
        Bytes bytes = RequiredFixture(fixture);
        if (*packed)
            ExpectLines(bytes, {"ELF 64-bit LSB executable, x86-64, ...", packed});
        else
            EXPECT_EQ(Scan(bytes).find("packed:"), std::string::npos) << Scan(bytes);
    }
}

// UPX's notice in a program of packed shape (laid out into the real
// fixture: Debian ships no UPX) names it with its version, beside the
// verdict; a PE packer's section name in an ELF program names nothing.
TEST(ElfPackingTest, UpxIsNamedAndPeSectionNamesAreNotElfMarks) {
    Bytes packed = RequiredFixture("elf/packed-data-nosections");
    const std::string notice =
        "$Id: UPX 4.02 Copyright (C) 1996-2023 the UPX Team. All Rights Reserved. $";
    const size_t intoPadding = 0x200;  // between the stub and its segment's end
    ASSERT_GT(packed.size(), intoPadding + notice.size());
    std::copy(notice.begin(), notice.end(), packed.begin() + intoPadding);
    ExpectLines(packed, {"ELF 64-bit LSB executable, ...", "packer: UPX 4.02 (signature match)",
                         "packed: likely (segment 1 entropy ...)"});
    std::string plain = Scan(RequiredFixture("elf/nasm-static"));  // has a section ".RLPack"
    EXPECT_EQ(plain.find("packer:"), std::string::npos) << plain;
}

// Fortified calls of a static program: the checking functions its calls
// brought, not those the C library's objects define beside plain ones
// (syslog's object defines __syslog_chk and __vsyslog_chk). A dynamic
// file's are its imports, in a debug file too, whose symbol table holds
// the checking functions a library defines for others.
TEST(ElfToolchainTest, StaticProgramsCountTheCheckingFunctionsTheyCall) {
    ExpectLines(RequiredFixture("elf/gcc-static-syslog"),
                {"ELF 64-bit LSB executable, x86-64, not stripped",
                 "hardening: no PIE, NX stack, partial RELRO, stack protector, fortified (1 "
                 "function)",
                 "linked: statically"});
    ExpectLines(RequiredFixture("elf/gcc-checking-library.debug"),
                {"ELF 64-bit LSB shared object, x86-64, not stripped",
                 "hardening: ..., no fortified calls"});
}

// "dynamically" only with a dynamic table; an interpreter only with a path.
TEST(ElfToolchainTest, LinkageAsTheTablesAndTheInterpreterSayIt) {
    ExpectLines(LaidOut("elf/etdyn-no-dynamic"),
                {"ELF 64-bit LSB position-independent executable, x86-64, not stripped",
                 "hardening: PIE, ...", "linked: statically (static PIE)"});
    ExpectLines(LaidOut("elf/elf-damaged-empty-interpreter"),
                {"ELF 64-bit LSB position-independent executable, ...",
                 "linked: dynamically, needs libc.so.6", "problem: empty interpreter path"});
}

TEST(ElfTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"elf/elf64-so", "ELF 64-bit LSB shared object, x86-64\r\n"},
            {"elf/elf32-be-exec", "ELF 32-bit MSB executable, MIPS\r\n"},
        },
        true);
}

TEST(ElfTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"elf/elf-truncated", "ELF 64-bit LSB\r\nproblem: ELF header truncated\r\n"},
    });
}

TEST(ElfTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"elf/boot.oat", "ELF 64-bit LSB shared object, x86-64, not stripped",
         "Android OAT file (compiled DEX code), version 183"},
    });
}

}  // namespace
