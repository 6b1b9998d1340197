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
