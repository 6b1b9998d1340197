// The scanner on Mach-O files that Clang and LLD built (objects, a dylib,
// programs for two architectures and a universal file of both), and on
// damaged copies of one of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_files.h"

namespace {

using fixtures::Bytes;
using fixtures::ExpectLines;
using fixtures::Fixture;

// The expected lines come from the fixtures' load commands. A thin program names its architecture
// in the middle of its first line, while a slice of the universal file names it before the colon,
// so the two shared texts leave it out.
TEST(MachOToolchainTest, PlatformVersionsSignatureAndLibraries) {
    const std::string arm64 = "64-bit executable, macOS 11.0+ (SDK 12.0)";
    const std::string x86 = "64-bit executable, macOS 10.15+ (SDK 11.0)";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    const Case cases[] = {
        {"macho-arm64", {"Mach-O 64-bit executable, ARM64, macOS 11.0+ (SDK 12.0)", "built with: ld ...",
                         "signature: code signature, ...", "uuid: ...",
                         "linked: dynamically, needs /usr/local/lib/libanswer.dylib"}},
        {"macho-x86_64", {"Mach-O 64-bit executable, x86_64, macOS 10.15+ (SDK 11.0)", "signature: none"}},
        {"macho-x86_64.o", {"Mach-O 64-bit object, x86_64, macOS 10.13+"}},
        {"macho-ios.o", {"Mach-O 64-bit object, ARM64, iOS 14.0+"}},
        {"macho-libanswer.dylib", {"Mach-O 64-bit dynamic library, ARM64, macOS 11.0+ (SDK 12.0)",
                                   "linked: dynamically as /usr/local/lib/libanswer.dylib"}},
        {"macho-universal", {"Mach-O universal binary with 2 architectures: x86_64, ARM64",
                             "slice x86_64: " + x86 + ", signature: none",
                             "slice ARM64: " + arm64 + ", signature: code signature, ..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ExpectLines(Fixture(c.fixture), c.lines);
    }
}

// The 64-bit header's fields and the load commands at their published
// offsets, for damaging a real file.
constexpr size_t NCMDS = 16, SIZEOFCMDS = 20, FIRST_COMMAND = 32;
// Counted from the start of a load command, unlike the three offsets above, which count from the
// start of the file.
constexpr size_t CMDSIZE = 4, DATAOFF = 8;
constexpr uint32_t LC_CODE_SIGNATURE = 0x1D;

// Reads the value low byte first. The last byte is widened before its shift, as a byte of 0x80 or
// more shifted by 24 would not fit a signed int. A place past the end throws from at().
uint32_t Get32(const Bytes& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}

// Stores the low byte first, so 0xFFFFFF00 becomes 00 FF FF FF.
void Put32(Bytes& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Steps from command to command by each one's own size, so the count and the sizes must still be
// intact when this is called. If the command is absent the test is marked failed but runs on, with
// the first command's place as a usable offset.
size_t CommandOf(const Bytes& b, uint32_t cmd) {
    size_t at = FIRST_COMMAND;
    for (uint32_t i = 0; i < Get32(b, NCMDS); ++i, at += Get32(b, at + CMDSIZE))
        if (Get32(b, at) == cmd) return at;
    ADD_FAILURE() << "no load command " << cmd;
    return FIRST_COMMAND;
}

// Damages a copy, so that each case starts from the same good file. The plain function pointer
// takes only lambdas that capture nothing.
Bytes Damaged(const Bytes& good, void (*damage)(Bytes&)) {
    Bytes bytes = good;
    damage(bytes);
    return bytes;
}

TEST(MachODamageTest, EachDamageGivesAProblemLine) {
    const Bytes good = Fixture("macho-arm64");
    // Stops here if the fixture is missing or tiny, since the cases below take its first 20 bytes
    // and write into its header and commands.
    ASSERT_GT(good.size(), 1024u);
    const std::string format = "Mach-O 64-bit executable, ARM64...";
    struct Case {
        const char* damage;
        Bytes bytes;
        std::string first, problem;
    };
    // Twenty bytes end just after the command count at 16 to 19, inside the 32-byte header. The
    // other cases keep the file's length and overwrite one 32-bit field.
    const Case cases[] = {
        {"cut after 20 bytes", Bytes(good.begin(), good.begin() + 20), "Mach-O 64-bit",
         "problem: Mach-O header truncated"},
        {"huge command count", Damaged(good, [](Bytes& b) { Put32(b, NCMDS, 0xFFFFFFFF); }), format,
         "problem: load command count 4294967295 exceeds 4096"},
        {"commands past the end", Damaged(good, [](Bytes& b) { Put32(b, SIZEOFCMDS, 0xFFFFFF00); }), format,
         "problem: load commands truncated"},
        {"command of size zero", Damaged(good, [](Bytes& b) { Put32(b, FIRST_COMMAND + CMDSIZE, 0); }),
         "Mach-O 64-bit executable, ARM64", "problem: load command 0 runs past the load commands"},
        {"signature past the end", Damaged(good, [](Bytes& b) {
             // The command is found by walking the copy before anything in it is changed; then the
             // field 8 bytes into it gets an offset near 4 GiB, far beyond the file.
             Put32(b, CommandOf(b, LC_CODE_SIGNATURE) + DATAOFF, 0xFFFFFF00);
         }), format, "problem: code signature lies past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        ExpectLines(c.bytes, {c.first, c.problem});
    }
}

}  // namespace
