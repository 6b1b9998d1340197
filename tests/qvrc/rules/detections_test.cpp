// Packers, installers and self-extracting archives: the rules' syntax, the
// matcher's bounds, the user's rules, and real tools' output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "built_fixtures.h"
#include "fixtures.h"
#include "module_folder.h"
#include "rules/rules.h"
#include "run_program.h"
#include "core/scan.h"
#include "scan_text.h"
#include "test_paths.h"

namespace {

using fixtures::Bytes;
using testing::HasSubstr;
using testing::Not;

Bytes ReadFixture(const std::string& name) { return BuiltFixture("installers\\" + name); }

TEST(RulesTest, MalformedRulesAreNamedWithTheirLineAndSkipped) {
    const std::string text =
        "# a comment, then a blank line\n"
        "\n"
        "packer | Good | ep | 60 BE ?? 8D | +1:4\n"
        "packr | Typo | ep | 60\n"
        "packer | Short | ep\n"
        "packer | Wild | ep | ?? 60\n"
        "packer | Odd | ep | 6\n"
        "packer | Open | ep | \"unterminated\n"
        "packer | Far | ep~2M | 60\n"
        "packer | Where | nowhere | 60\n"
        "packer | Empty | ep |\n"
        "packer | Import | import:kernel32.dll | 60\n"
        "packer | Huge | ep | " + std::string(65 * 3, 'A') + "\n"
        "packer | Version | ep | 60 | 4:2\n"
        "packer | Numbers | ep | 60 | +4:u9\n"
        "installer | Also good | section:.wixburn |\n";
    qvrc::RuleSet set = qvrc::ParseRules(text, "qvrc.rules");
    ASSERT_EQ(set.rules.size(), 2u);
    EXPECT_EQ(set.rules[0].name, "Good");
    EXPECT_EQ(set.rules[0].line, 3u);
    EXPECT_EQ(set.rules[1].name, "Also good");
    EXPECT_EQ(set.rules[1].line, 16u);
    const std::vector<std::string> expected = {
        "rule \"Typo\" (qvrc.rules line 4) skipped: unknown kind packr",
        "rule \"Short\" (qvrc.rules line 5) skipped: want 4 or 5 fields",
        "rule \"Wild\" (qvrc.rules line 6) skipped: pattern starts with a wildcard",
        "rule \"Odd\" (qvrc.rules line 7) skipped: bad byte in pattern",
        "rule \"Open\" (qvrc.rules line 8) skipped: unterminated text in pattern",
        "rule \"Far\" (qvrc.rules line 9) skipped: span over 1024K",
        "rule \"Where\" (qvrc.rules line 10) skipped: unknown place nowhere",
        "rule \"Empty\" (qvrc.rules line 11) skipped: empty pattern",
        "rule \"Import\" (qvrc.rules line 12) skipped: an import matches by presence",
        "rule \"Huge\" (qvrc.rules line 13) skipped: pattern longer than 64 bytes",
        "rule \"Version\" (qvrc.rules line 14) skipped: bad version field 4:2",
        "rule \"Numbers\" (qvrc.rules line 15) skipped: bad version field +4:u9",
    };
    ASSERT_EQ(set.problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_THAT(set.problems[i], HasSubstr(expected[i]));
}

TEST(RulesTest, EveryBuiltInRuleParses) {
    EXPECT_EQ(qvrc::BuiltinRules().problems, std::vector<std::string>{});
    EXPECT_GT(qvrc::BuiltinRules().rules.size(), 40u);
}

// Matching on bytes laid out by hand: the places are given, not parsed.
struct MatchCase {
    const char* rule;
    bool matches;
    const char* version;
};

TEST(RulesTest, PatternsMatchWithinTheirPlaceOnly) {
    Bytes bytes(64, 0);
    const char marker[] = "ABCD v1.25 end";
    std::memcpy(bytes.data() + 40, marker, sizeof marker - 1);  // the entry point's bytes
    bytes[60] = 0x11, bytes[61] = 0x22, bytes[62] = 0x33, bytes[63] = 0x44;
    qvrc::Places places;
    places.hasEntryPoint = true, places.entryPoint = 40;
    places.hasOverlay = true, places.overlay = 60;
    places.sections = {{"small", 60, 2}, {"code", 40, 20}};
    places.imports = {"kernel32.dll!LoadLibraryA", "msvbvm60.dll!#100"};

    const MatchCase cases[] = {
        {"packer | X | ep | \"ABCD\" | +6:4", true, "1.25"},
        {"packer | X | ep | \"ABCD\" | +1:3", true, ""},   // "BCD" is no version
        {"packer | X | ep | 41 ?? 43", true, ""},
        {"packer | X | ep | 42", false, ""},            // anchored at the entry point
        {"packer | X | ep~8 | \"v1\"", true, ""},
        {"packer | X | ep~5 | \"v1\"", false, ""},      // lies past the span
        {"packer | X | overlay | 11 22 33 44", true, ""},
        {"packer | X | overlay | 11 22 33 44 55", false, ""},  // longer than the file has
        {"packer | X | section:small | 11 22", true, ""},
        {"packer | X | section:small | 11 22 33", false, ""},  // longer than the section
        {"packer | X | section:code~20 | \"end\"", true, ""},
        {"packer | X | section:none |", false, ""},
        {"packer | X | section:small |", true, ""},
        {"packer | X | import:kernel32.dll |", true, ""},
        {"packer | X | import:KERNEL32.DLL!loadlibrarya |", true, ""},
        {"packer | X | import:kernel32.dll!GetProcAddress |", false, ""},
        {"packer | X | import:msvbvm60.dll |", true, ""},
        {"packer | X | head:64 | \"end\"", true, ""},
        {"packer | X | head:50 | \"end\"", false, ""},
        {"packer | X | tail:4 | 11 22 33 44", true, ""},
        {"packer | X | at:0x3C | 11 22", true, ""},
        {"packer | X | at:100 | 11", false, ""},
        {"packer | X | ep | \"ABCD\" | -50:4", true, ""},  // before the file: no version
    };
    qvrc::MemorySource source(bytes);
    qvrc::Reader reader(source);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.rule);
        qvrc::RuleSet set = qvrc::ParseRules(c.rule, "test");
        ASSERT_EQ(set.rules.size(), 1u) << testing::PrintToString(set.problems);
        std::vector<qvrc::RuleMatch> matches = qvrc::MatchRules(reader, places, {&set});
        ASSERT_EQ(matches.size(), c.matches ? 1u : 0u);
        if (c.matches) {
            EXPECT_EQ(matches[0].version, c.version);
        }
    }
}

TEST(DetectionsTest, RealInstallersAndSelfExtractingArchives) {
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"nsis-setup.exe", "\r\ninstaller: NSIS 3.08 (signature match)\r\n"},
        {"7z-sfx.elf", "\r\narchive: 7z self-extracting, "},
        {"7z-behind.exe", "\r\narchive: 7z self-extracting, 192 bytes in the overlay at 0x"},
        {"zip-sfx.elf", "\r\narchive: ZIP self-extracting, "},
        {"cab-behind.exe", "\r\narchive: CAB self-extracting, 4.8 KiB in the overlay at 0x"},
        {"payload.cab", "Microsoft Cabinet archive, 1 file\r\n"},
        {"product.msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        std::string text = Scan(bytes);
        EXPECT_THAT(text, HasSubstr(c.line));
        EXPECT_THAT(text, Not(HasSubstr("packed:"))) << "no false alarm";
    }
}

constexpr uint32_t SCN_CODE_RWX = 0xE0000020;

TEST(DetectionsTest, WritableExecutableCodeOfRandomBytesIsLikelyPacked) {
    Bytes pe = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(pe.empty());
    EXPECT_THAT(Scan(pe), Not(HasSubstr("packed:"))) << "an ordinary program";

    fixtures::PeFile file(pe);
    for (size_t i = 0; i < file.SectionCount(); ++i) file.SetSectionCharacteristics(i, SCN_CODE_RWX);
    pe = file.bytes();
    uint32_t state = 0x9E3779B9;
    for (size_t k = 0; k < file.SectionRawSize(0); ++k) {  // .text: its code becomes noise
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        pe[file.SectionRawOffset(0) + k] = static_cast<uint8_t>(state);
    }
    std::string text = Scan(pe);
    EXPECT_THAT(text, HasSubstr("\r\npacked: likely ("));
    EXPECT_THAT(text, HasSubstr("writable and executable sections"));
    EXPECT_THAT(text, HasSubstr(".text entropy 7.9"));
}

// Synthetic: what UPX leaves, laid out from its documented header and entry
// code on a real program (Debian ships no UPX).
TEST(DetectionsTest, SyntheticUpxIsNamedWithItsVersion) {
    Bytes pe = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(pe.empty());
    fixtures::PeFile file(pe);
    file.RenameSection(0, "UPX0");
    file.RenameSection(1, "UPX1");
    pe = file.bytes();
    const char header[] = "3.96\0UPX!\x0D\x09\x08\x07";
    size_t afterTable = file.SectionTableEnd() + 8;
    std::memcpy(pe.data() + afterTable, header, sizeof header - 1);
    size_t entryAt = file.SectionRawOffset(0) + file.EntryPoint() - file.SectionVirtualAddress(0);
    const uint8_t pushadMovLea[] = {0x60, 0xBE, 0, 0x10, 0x40, 0, 0x8D, 0xBE, 0, 0, 0, 0};
    std::memcpy(pe.data() + entryAt, pushadMovLea, sizeof pushadMovLea);
    EXPECT_THAT(Scan(pe), HasSubstr("\r\npacker: UPX 3.96 (signature match)\r\n"));

    fixtures::Bytes elf(256, 0);  // an ELF whose loader carries UPX's notice
    std::memcpy(elf.data(), "\x7F" "ELF\x02\x01\x01", 7);
    const char notice[] = "$Id: UPX 4.02 Copyright (C) 1996-2023 the UPX Team. All Rights Reserved. $";
    std::memcpy(elf.data() + 100, notice, sizeof notice - 1);
    EXPECT_THAT(Scan(elf), HasSubstr("\r\npacker: UPX 4.02 (signature match)\r\n"));
}

TEST(DetectionsTest, UserRulesApplyBesideTheBuiltInOnesAndBadOnesAreReported) {
    Bytes pe = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(pe.empty());
    const std::string marker = "EXAMPLE-SETUP-2.5";
    pe.insert(pe.end(), marker.begin(), marker.end());
    const std::string rules =
        "# our own installer\n"
        "installer | Example Setup | overlay~1K | \"EXAMPLE-SETUP-\" | +14:8\n"
        "installer | Broken | overlay | \"EXAMPLE\n"
        "packer | Long | overlay | \"" + std::string(60, 'E') + "\"\n";
    qvrc::ScanOptions options;
    options.userRules = rules;
    std::string text = Scan(pe, options);
    EXPECT_THAT(text, HasSubstr("\r\ninstaller: Example Setup 2.5 (signature match)\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nproblem: rule \"Broken\" (qvrc.rules line 3) skipped: "
                                "unterminated text in pattern\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Long"))) << "a pattern longer than the overlay matches nothing";
}

// Every program the tests' tools made, of any kind: none looks packed.
TEST(DetectionsTest, NoFalseAlarmOnAnyRealFixture) {
    std::vector<std::string> folders = {BuiltFixturePath("")};
    size_t seen = 0;
    while (!folders.empty()) {
        std::string folder = folders.back();
        folders.pop_back();
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                folders.push_back(folder + name + "\\");
                continue;
            }
            Bytes data = ReadFileBytes(folder + name);
            if (data.empty()) continue;
            SCOPED_TRACE(folder + name);
            ++seen;
            std::string text = Scan(data);
            EXPECT_THAT(text, Not(HasSubstr("packed: likely")));
            EXPECT_THAT(text, Not(HasSubstr("\r\npacker: ")));
            EXPECT_THAT(text, Not(HasSubstr("\r\nprotector: ")));
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    EXPECT_GT(seen, 5u);
}

// The scanner reads qvrc.rules beside its own file.
TEST(DetectionsTest, TheRulesFileBesideTheScannerIsRead) {
    TempFolder temp("qvrc-rules");
    ASSERT_TRUE(CopyFromBuild("qvrc.exe", temp.path() + "qvrc.exe"));
    std::ofstream(temp.path() + "qvrc.rules", std::ios::binary)
        << "# mine\r\ncompiler | Example Lang | head:64 | \"EXLANG/\" | +7:4\r\nbad line\r\n";
    std::ofstream(temp.path() + "sample.bin", std::ios::binary) << "\x01\x02 EXLANG/7.1 \x03\x04";
    ProgramRun run = RunProgram(Quote(temp.path() + "qvrc.exe") + " " + Quote(temp.path() + "sample.bin"));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.out, HasSubstr("\r\nbuilt with: Example Lang 7.1\r\n"));
    EXPECT_THAT(run.out, HasSubstr("\r\nproblem: rule (qvrc.rules line 3) skipped: want 4 or 5 fields"));
}

}  // namespace
