// The scanner on Mach-O files that Clang and LLD built (objects, a dylib,
// programs for two architectures and a universal file of both), and on
// damaged copies of one of them.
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

TEST(MachOToolchainTest, PlatformVersionsSignatureAndLibraries) {
    const std::string arm64 = "64-bit executable, macOS 11.0+ (SDK 12.0)";
    const std::string x86 = "64-bit executable, macOS 10.15+ (SDK 11.0)";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    const Case cases[] = {
        {"macho/macho-arm64",
         {"Mach-O 64-bit executable, ARM64, macOS 11.0+ (SDK 12.0)", "built with: ld ...",
          "signature: code signature, ...", "uuid: ...",
          "linked: dynamically, needs /usr/local/lib/libanswer.dylib"}},
        {"macho/macho-x86_64",
         {"Mach-O 64-bit executable, x86_64, macOS 10.15+ (SDK 11.0)", "signature: none"}},
        {"macho/macho-x86_64.o", {"Mach-O 64-bit object, x86_64, macOS 10.13+"}},
        {"macho/macho-ios.o", {"Mach-O 64-bit object, ARM64, iOS 14.0+"}},
        {"macho/macho-libanswer.dylib",
         {"Mach-O 64-bit dynamic library, ARM64, macOS 11.0+ (SDK 12.0)",
          "linked: dynamically as /usr/local/lib/libanswer.dylib"}},
        {"macho/macho-weak",
         {"Mach-O 64-bit executable, ARM64, macOS 11.0+ (SDK 12.0)",
          "linked: dynamically, needs /usr/local/lib/libanswer.dylib (weak)"}},
        {"macho/macho-rust",
         {"Mach-O 64-bit executable, ARM64, macOS 11.0+ (SDK 12.0)",
          "built with: Rust (rustc 1.63.0), ld ..."}},
        {"macho/go-darwin-arm64",
         {"Mach-O 64-bit executable, ARM64, macOS ...",
          "built with: Go " QVR_GO_VERSION " (module example.com/hello)"}},
        {"macho/macho-universal",
         {"Mach-O universal binary with 2 architectures: x86_64, ARM64",
          "slice x86_64: " + x86 + ", signature: none",
          "slice ARM64: " + arm64 + ", signature: code signature, ..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ExpectLines(RequiredFixture(c.fixture), c.lines);
    }
}

// postject's blob in its own segment and section (a stand-in host, not
// node): a Node.js single executable; the host before injection is not.
TEST(MachOToolchainTest, NodeSingleExecutableByItsBlobsSection) {
    ExpectLines(
        RequiredFixture("macho/sea-macho"),
        {"Mach-O 64-bit executable, ARM64, ...", "built with: Node.js single executable, ld ..."});
    for (const std::string& line : expect::ScanLines(RequiredFixture("macho/sea-host-macho")))
        EXPECT_EQ(line.find("Node.js"), std::string::npos) << line;
}

// Go's build information overwritten: the version from the function
// table's header and the runtime's version string.
TEST(MachOToolchainTest, GoWithoutBuildInformation) {
    Bytes go = RequiredFixture("macho/go-darwin-arm64");
    ASSERT_LT(fixtures::EraseGoBuildInfo(go), go.size());
    ExpectLines(go, {"Mach-O 64-bit executable, ARM64, ...", "built with: Go " QVR_GO_VERSION});
    // Go 1.16's build information (laid_out.cpp), followed through its addresses.
    ExpectLines(LaidOut("macho/go-macho-1.16"),
                {"Mach-O 64-bit executable, ARM64, ...", "built with: Go 1.16.2"});
}

// The published 64-bit Mach-O layout, with this test's constants: the load
// commands after the 32-byte header, each with its size.
constexpr size_t NCMDS = 16, FIRST_COMMAND = 32, CMDSIZE = 4, ENTRYOFF = 8;
constexpr uint32_t LC_SYMTAB = 0x2, LC_MAIN = 0x80000028, LC_UNKNOWN = 0x7FFF;

size_t CommandOf(const Bytes& b, uint32_t cmd) {
    size_t at = FIRST_COMMAND;
    for (uint64_t i = 0; i < fixtures::Get(b, NCMDS, 4) && at + 8 <= b.size(); ++i) {
        if (fixtures::Get(b, at, 4) == cmd) return at;
        at += fixtures::Get(b, at + CMDSIZE, 4);
    }
    return 0;
}

// Packing: a segment at packed entropy together with a sign of shape. The
// same bytes in a segment that is only read are not packed, nor is plain
// text in a writable and executable segment; with the symbol table's
// command made unknown, or the entry point moved into the headers, the
// dense one is. UPX's notice names UPX with its version.
TEST(MachOPackingTest, DenseSegmentAndASignOfShape) {
    const std::string packed = "packed: likely (__PACK entropy 7.9...";
    ExpectLines(
        RequiredFixture("macho/packed-macho-rwx"),
        {"Mach-O 64-bit executable, x86_64, ...", packed + ", writable and executable segment)"});
    for (const char* plain : {"macho/macho-dense-segment", "macho/macho-rwx-plain",
                              "macho/macho-x86_64", "macho/go-darwin-arm64"}) {
        SCOPED_TRACE(plain);
        std::string text = Scan(RequiredFixture(plain));
        EXPECT_EQ(text.find("packed:"), std::string::npos) << text;
    }
    Bytes dense = RequiredFixture("macho/macho-dense-segment");
    size_t symbols = CommandOf(dense, LC_SYMTAB), main = CommandOf(dense, LC_MAIN);
    ASSERT_NE(symbols, 0u);
    ASSERT_NE(main, 0u);
    Bytes unnamed = dense, moved = dense;
    fixtures::Put(unnamed, symbols, 4, LC_UNKNOWN);
    fixtures::Put(moved, main + ENTRYOFF, 8, FIRST_COMMAND);
    ExpectLines(unnamed, {"Mach-O 64-bit executable, ...", packed + ", no symbol table)"});
    ExpectLines(moved,
                {"Mach-O 64-bit executable, ...", packed + ", entry point outside every section)"});
    Bytes upx = RequiredFixture("macho/packed-macho-rwx");
    const std::string notice =
        "$Id: UPX 4.02 Copyright (C) 1996-2023 the UPX Team. All Rights Reserved. $";
    const size_t intoPadding = 0x800;  // between the load commands and the code
    ASSERT_GT(upx.size(), intoPadding + notice.size());
    std::copy(notice.begin(), notice.end(), upx.begin() + intoPadding);
    ExpectLines(upx, {"Mach-O 64-bit executable, ...", "packer: UPX 4.02 (signature match)",
                      packed + "..."});
}

TEST(MachODamageTest, EachDamageGivesAProblemLineNeverACrash) {
    ASSERT_GT(RequiredFixture("macho/macho-arm64").size(), 1024u);
    std::map<std::string, Bytes> copies;
    for (const fixtures::Fixture& f : LaidOutStartingWith("macho", "macho-damaged-"))
        copies[f.name.substr(std::string("macho-damaged-").size())] = f.bytes;
    const std::string format = "Mach-O 64-bit executable, ARM64...";
    struct Case {
        const char* damage;
        std::string first, problem;
    };
    const Case cases[] = {
        {"cut-20", "Mach-O 64-bit", "problem: Mach-O header truncated"},
        {"huge-command-count", format, "problem: load command count 4294967295 exceeds 4096"},
        {"commands-past-end", format, "problem: load commands truncated"},
        {"command-of-size-zero", "Mach-O 64-bit executable, ARM64",
         "problem: load command 0 runs past the load commands"},
        {"signature-past-end", format, "problem: code signature lies past the end of the file"},
        {"version-command-with-dyld-bit", format, "signature: code signature, ..."},  // no problem
    };
    ASSERT_EQ(copies.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        ASSERT_TRUE(copies.count(c.damage));
        ExpectLines(copies[c.damage], {c.first, c.problem});
    }
}

TEST(MachOTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"macho/macho64-arm64", "Mach-O 64-bit executable, ARM64\r\n"},
            {"macho/macho32-ppc", "Mach-O 32-bit dynamic library, PowerPC\r\n"},
            {"macho/macho-fat-cut",
             "Mach-O universal binary with 1 architecture readable: x86_64\r\n"
             "problem: architecture x86_64 lies past the end of the file\r\n"
             "problem: universal header truncated: 5 architectures claimed, 1 entry "
             "in the file\r\n"},
        },
        true);
}

TEST(MachOTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"macho/macho-universal-short",
         "Mach-O universal binary with 2 architectures: x86_64, ARM64\r\n"
         "problem: architecture x86_64 lies past the end of the file\r\n"},
    });
}

}  // namespace
