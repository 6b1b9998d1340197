// Packers, installers and self-extracting archives: the rules' syntax, the
// matcher's bounds, the user's rules, and real tools' output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "built_fixtures.h"
#include "core/scan.h"
#include "module_folder.h"
#include "pe_file.h"
#include "rules/detections.h"
#include "rules/packing_verdict.h"
#include "rules/rules.h"
#include "run_program.h"
#include "scan_text.h"
#include "test_paths.h"

namespace {

using fixtures::Bytes;
using testing::HasSubstr;
using testing::Not;

Bytes ReadFixture(const std::string& name) { return BuiltFixture("rules/" + name); }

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
        "packer | Huge | ep | " +
        std::string(65 * 3, 'A') +
        "\n"
        "packer | Version | ep | 60 | 4:2\n"
        "packer | Numbers | ep | 60 | +4:u9\n"
        "installer | Also good | section:.wixburn |\n"
        "and | overlay | 4D 5A\n"
        "installer | Loose | section:.x |\n"
        "and | section:.rsrc\n"
        "and | overlay | 4D 5A\n"
        "installer | Bad mark | section:.x |\n"
        "and | nowhere | 4D 5A\n"
        "packer | End | overlay-end | 60\n"
        "packer | Key | ep | 60 | version:\n"
        "packer | Type | dotnet-type:A.B | 60\n";
    qvrc::RuleSet set = qvrc::ParseRules(text, "qvrc.rules");
    ASSERT_EQ(set.rules.size(), 2u);
    EXPECT_EQ(set.rules[0].name, "Good");
    EXPECT_EQ(set.rules[0].line, 3u);
    EXPECT_EQ(set.rules[1].name, "Also good");
    EXPECT_EQ(set.rules[1].line, 16u);
    EXPECT_EQ(set.rules[1].conditions.size(), 1u);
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
        // A broken and row takes its rule with it, which would match more than it says.
        "rule \"Loose\" (qvrc.rules line 19) skipped: want 3 fields",
        "rule \"Bad mark\" (qvrc.rules line 22) skipped: unknown place nowhere",
        "rule \"End\" (qvrc.rules line 23) skipped: place overlay-end needs a ~span",
        "rule \"Key\" (qvrc.rules line 24) skipped: version: needs a key",
        "rule \"Type\" (qvrc.rules line 25) skipped: a .NET type matches by presence",
    };
    ASSERT_EQ(set.problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_THAT(set.problems[i], HasSubstr(expected[i]));
    EXPECT_THAT(
        qvrc::ParseRules("# first\nand | ep | 60\n", "qvrc.rules").problems,
        testing::ElementsAre("rule (qvrc.rules line 2) skipped: an and row follows no rule"));
}

TEST(RulesTest, EveryBuiltInRuleParses) {
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // problems.
    EXPECT_EQ(qvrc::BuiltinRules().problems, std::vector<std::string>{});
    // Keeps the check above from passing on an empty or badly shortened rule set.
    EXPECT_GT(qvrc::BuiltinRules().rules.size(), 40u);
}

// Matching on bytes laid out by hand: the places are given, not parsed.
struct MatchCase {
    const char* rule;
    bool matches;
    // Empty both for a rule that does not match and for a match that yields no version.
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
    places.overlayEnd = 62;  // a certificate table after the data, say
    places.versionStrings = {{"FileDescription", "Example SFX"}, {"ProductVersion", "2.5 beta"}};
    places.dotnetTypes = {"Costura.AssemblyLoader"};
    places.dotnetAttributes = {{"Ns.ConfusedByAttribute", "ConfuserEx v1.0.0"}};
    places.dotnetResources = {{"costura.a.dll", 40, 4}};

    const MatchCase cases[] = {
        {"packer | X | ep | \"ABCD\" | +6:4", true, "1.25"},
        {"packer | X | ep | \"ABCD\" | +1:3", true, ""},  // "BCD" is no version
        {"packer | X | ep | 41 ?? 43", true, ""},
        {"packer | X | ep | 42", false, ""},  // anchored at the entry point
        {"packer | X | ep~8 | \"v1\"", true, ""},
        {"packer | X | ep~5 | \"v1\"", false, ""},  // lies past the span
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
        {"packer | X | overlay-end~2 | 11 22", true, ""},
        {"packer | X | overlay-end~4 | 33", false, ""},  // behind the data's end
        {"packer | X | version:filedescription | \"Example\"", true, ""},
        {"packer | X | version:FileDescription | \"Example\" 00", false, ""},  // not all of it
        {"packer | X | version:FileDescription | \"Example SFX\" 00", true, ""},
        {"packer | X | version:FileDescription~16 | \"SFX\"", true, ""},
        {"packer | X | version:Comments |", false, ""},
        {"packer | X | version:ProductVersion | \"2.\" | +0:8", true, "2.5"},
        {"packer | X | ep | \"ABCD\" | version:ProductVersion", true, "2.5"},
        {"packer | X | ep | \"ABCD\" | version:Comments", true, ""},
        {"packer | X | dotnet-type:Costura.AssemblyLoader |", true, ""},
        {"packer | X | dotnet-type:AssemblyLoader |", false, ""},  // a type by its full name
        {"packer | X | dotnet-attribute:ConfusedByAttribute | \"ConfuserEx v\" | +12:8", true,
         "1.0.0"},
        {"packer | X | dotnet-attribute:Ns.ConfusedByAttribute |", true, ""},
        {"packer | X | dotnet-attribute:Other.ConfusedByAttribute |", false, ""},
        {"packer | X | dotnet-attribute:edByAttribute |", false, ""},
        {"packer | X | dotnet-resource:costura. | \"ABCD\"", true, ""},
        {"packer | X | dotnet-resource:Costura. |", false, ""},
        // Every mark of a rule must match.
        {"packer | X | ep | \"ABCD\"\nand | overlay | 11 22\nand | import:msvbvm60.dll |", true,
         ""},
        {"packer | X | ep | \"ABCD\"\nand | overlay | 22", false, ""},
        {"packer | X | ep | \"ABCD\"\nand | section:none |", false, ""},
        {"packer | X | ep | 42\nand | overlay | 11", false, ""},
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

// What a rules file may be written as: UTF-8 with or without its mark
// (Notepad's), UTF-16 after its mark in either byte order (PowerShell 5's
// `>` writes little-endian), each read as the same rules. The bytes are the
// encodings' own, laid out here from their published forms.
TEST(RulesTest, RulesFilesInUtf8OrMarkedUtf16AreReadAlike) {
    const std::string rules = "# mine\r\npacker | Mine | head:64 | \"\xF0\x9F\x98\x80\" 01\r\n";
    auto utf16 = [](bool big) {  // the rules above, unit by unit
        const char16_t units[] =
            u"\xFEFF# mine\r\npacker | Mine | head:64 | \"\xD83D\xDE00\" 01\r\n";
        std::string bytes;
        // The array ends with a NUL unit, which the bound leaves out.
        for (size_t i = 0; i + 1 < std::size(units); ++i) {
            char high = static_cast<char>(units[i] >> 8), low = static_cast<char>(units[i] & 0xFF);
            bytes += big ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"UTF-8", rules},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + rules},
        {"UTF-16 little-endian", utf16(false)},
        {"UTF-16 big-endian", utf16(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        qvrc::RuleSet set = qvrc::ParseRules(c.bytes, "qvrc.rules");
        EXPECT_THAT(set.problems, testing::IsEmpty());
        ASSERT_EQ(set.rules.size(), 1u);
        EXPECT_EQ(set.rules[0].name, "Mine");
        // The line is 2 in each encoding, so \r\n counts as one line end.
        EXPECT_EQ(set.rules[0].line, 2u);
        // Quoted text is matched as UTF-8 whatever the file was written in: the surrogate pair
        // turns into F0 9F 98 80, and the bare 01 follows it.
        EXPECT_EQ(set.rules[0].pattern.bytes, (std::vector<uint8_t>{0xF0, 0x9F, 0x98, 0x80, 0x01}));
    }
}

TEST(RulesTest, Utf16WithoutItsMarkIsRefusedInOneLine) {
    for (bool big : {false, true}) {
        std::string bytes;
        // ASCII in UTF-16 is each character beside a zero byte, before it or after it by byte
        // order.
        for (char c : std::string("packer | X | head:64 | 01\r\n"))
            bytes += big ? std::string{'\0', c} : std::string{c, '\0'};
        // The text is refused as a whole: exactly one problem, not one for each unreadable line.
        qvrc::RuleSet set = qvrc::ParseRules(bytes, "qvrc.rules");
        EXPECT_TRUE(set.rules.empty());
        EXPECT_THAT(set.problems, testing::ElementsAre("qvrc.rules not read: UTF-16 without a "
                                                       "byte-order mark (save it as UTF-8)"));
    }
}

// The one pass over a place for all its rules finds, for each rule, the
// first match a search of its own finds: random rules with wildcards over
// random bytes of few values, where near misses and overlaps abound.
TEST(RulesTest, OnePassFindsWhatEachRuleFindsAlone) {
    std::mt19937 random(5);
    Bytes bytes(4096);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 3);
    std::string text;
    struct Expected {
        uint64_t start, span;
        std::vector<int> pattern;  // -1: any byte
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 400; ++i) {
        Expected e{i % 2 ? random() % 1024 : 0, 1 + random() % 3000, {}};
        e.pattern.push_back(static_cast<int>(random() % 3));
        for (size_t k = 1, size = 1 + random() % 8; k < size; ++k)
            e.pattern.push_back(random() % 5 == 0 ? -1 : static_cast<int>(random() % 3));
        text += "packer | R" + std::to_string(i) + " | " +
                (e.start ? "at:" + std::to_string(e.start) + "~" : std::string("head:")) +
                std::to_string(e.span) + " |";
        for (int b : e.pattern) text += b < 0 ? " ??" : " 0" + std::to_string(b);
        text += "\n";
        expected.push_back(e);
    }
    qvrc::RuleSet set = qvrc::ParseRules(text, "test");
    ASSERT_EQ(set.rules.size(), expected.size()) << testing::PrintToString(set.problems);
    qvrc::MemorySource source(bytes);
    qvrc::Reader reader(source);
    std::map<std::string, uint64_t> found;
    for (const qvrc::RuleMatch& match : qvrc::MatchRules(reader, qvrc::Places{}, {&set}))
        found[match.rule->name] = match.offset;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        int64_t first = -1;
        uint64_t end = std::min<uint64_t>(e.start + e.span, bytes.size());
        for (uint64_t at = e.start; first < 0 && at + e.pattern.size() <= end; ++at) {
            bool all = true;
            for (size_t k = 0; k < e.pattern.size(); ++k)
                all &= e.pattern[k] < 0 || bytes[at + k] == e.pattern[k];
            if (all) first = static_cast<int64_t>(at);
        }
        std::string name = std::string("R").append(std::to_string(i));
        SCOPED_TRACE(name);
        if (first < 0)
            EXPECT_EQ(found.count(name), 0u);
        else
            EXPECT_EQ(found[name], static_cast<uint64_t>(first));
    }
}

// What made matching slow before: thousands of rules of 63 zero bytes and
// a 01, on long runs of zeros. Every rule finds its one place.
TEST(RulesTest, ThousandsOfRulesOfZerosAllFindTheirPlace) {
    Bytes bytes(2 << 20, 0);
    // The 1 sits at offset 1048476. The pattern of 64 bytes, the longest a rule may have, ends on
    // it and so begins at 1048413, the sole place where it fits in the first MiB.
    const size_t one = (1 << 20) - 100;  // within the rules' first MiB
    bytes[one] = 1;
    std::string zeros;
    for (int k = 0; k < 63; ++k) zeros += " 00";
    std::string rules;
    for (int i = 0; i < 3000; ++i)
        rules += "packer | Z" + std::to_string(i) + " | head:1M |" + zeros + " 01\n";
    qvrc::RuleSet set = qvrc::ParseRules(rules, "test");
    ASSERT_EQ(set.rules.size(), 3000u) << testing::PrintToString(set.problems);
    qvrc::MemorySource source(bytes);
    qvrc::Reader reader(source);
    // Starts at a wrong value, so that the 0 expected below proves the call has set it.
    size_t unchecked = 99;
    std::vector<qvrc::RuleMatch> matches =
        qvrc::MatchRules(reader, qvrc::Places{}, {&set}, &unchecked);
    ASSERT_EQ(matches.size(), 3000u);
    // The default time budget applies here, so matching that became too slow would show as rules
    // left unchecked.
    EXPECT_EQ(unchecked, 0u);
    for (const qvrc::RuleMatch& match : matches) EXPECT_EQ(match.offset, one - 63);
}

// When the budget is spent before matching starts, no rule with bytes to
// look at is checked, and the scan says how many in one line.
TEST(RulesTest, RulesLeftWhenTheBudgetEndsAreCountedInOneLine) {
    Bytes bytes(256, 0x41);
    qvrc::RuleSet set = qvrc::ParseRules(
        "packer | A | head:64 | 41\n"
        "packer | B | at:0x10 | 41 41\n"
        "packer | C | tail:8 | 41\n"
        "compiler | D | import:exrt.dll |\n",
        "test");
    ASSERT_EQ(set.rules.size(), 4u);
    qvrc::MemorySource source(bytes);
    qvrc::Reader reader(source);
    size_t unchecked = 0;
    EXPECT_TRUE(qvrc::MatchRules(reader, qvrc::Places{}, {&set}, &unchecked, 0).empty());
    EXPECT_EQ(unchecked, 3u) << "an import is a presence: nothing to read";
    EXPECT_EQ(qvrc::MatchRules(reader, qvrc::Places{}, {&set}, &unchecked).size(), 3u);
    EXPECT_EQ(unchecked, 0u);
    qvrc::Report report;
    qvrc::ReportUnchecked(3, report);
    qvrc::ReportUnchecked(0, report);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0], "3 rules not checked: matching stops after 1000 ms");
}

// What each installer, self-extractor and protector's fixture is named by:
// made by the real tool where it is here, laid out by windres where only
// its documented marks are (see the scripts beside this file).
struct Named {
    const char* file;
    std::string line;
};
const std::string SEVEN_ZIP = QVR_7ZIP_VERSION;
const Named NAMED[] = {
    {"nsis-setup.exe", "installer: NSIS 3.08, data at 0x"},
    {"nsis-x86-unicode-lzma.exe", "installer: NSIS 3.08, data at 0x17A00\r\n"},
    {"nsis-amd64-zlib.exe", "installer: NSIS 3.08, data at 0x16A00\r\n"},
    // The setup data's format, which 6.4.1 and 6.3.1 write as 6.4.0.1 and
    // 6.3.0, with more than 64 KiB of files before it.
    {"inno641-setup.exe", "installer: Inno Setup (setup data 6.4.0.1)\r\n"},
    {"inno631-setup.exe", "installer: Inno Setup (setup data 6.3.0)\r\n"},
    {"inno-uninstaller-layout.exe",
     "installer: Inno Setup uninstaller 6.3.1 (signature match)\r\n"},
    {"7z-sfx-gui.exe", "installer: 7-Zip SFX " + SEVEN_ZIP + " (signature match)\r\n"},
    {"7z-sfx-console.exe", "installer: 7-Zip console SFX " + SEVEN_ZIP + " (signature match)\r\n"},
    {"7z-sfx-setup.exe", "installer: 7-Zip setup SFX " + SEVEN_ZIP + " (signature match)\r\n"},
    {"7z-sfx-setup-small.exe",
     "installer: 7-Zip small setup SFX " + SEVEN_ZIP + " (signature match)\r\n"},
    // Behind the setup module's config.
    {"7z-sfx-setup.exe", "holds: 7z at 0x4654 (142 bytes)\r\n"},
    {"7z-sfx.elf", "installer: 7-Zip console SFX "},
    {"7z-sfx.elf", "holds: 7z at 0x"},
    {"7z-behind.exe", "holds: 7z at 0x3A00 (192 bytes)\r\n"},
    {"zip-sfx.elf", "installer: Info-ZIP UnZipSFX (signature match)\r\n"},
    {"zip-sfx.elf", "holds: also a ZIP archive from 0x"},
    {"zip-behind-fixed.exe", "holds: also a ZIP archive from 0x3A00 (1 entry)\r\n"},
    {"zip-behind.exe", "holds: ZIP at 0x3A00 (1 entry, 128 bytes)\r\n"},
    {"cab-behind.exe", "holds: CAB at 0x3A00 (1 file, 4.8 KiB)\r\n"},
    {"cab-behind-cabarc.exe", "holds: CAB at 0x3A00 (1 file, 92 bytes)\r\n"},
    {"payload.cab", "Microsoft Cabinet archive, 1 file\r\n"},
    {"product.msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
    {"winzip-sfx-layout.exe", "installer: WinZip Self-Extractor 4.0.12218 (signature match)\r\n"},
    {"iexpress-layout.exe", "installer: IExpress 11.00.17763.1 (signature match)\r\n"},
    {"iexpress-layout.exe", "holds: CAB at 0x36B0 (1 file, 88 bytes)\r\n"},
    {"squirrel-layout.exe", "installer: Squirrel (signature match)\r\n"},
    {"autoit-layout.exe", "built with: AutoIt v3 compiled script\r\n"},
    {"autohotkey-layout.exe", "built with: AutoHotkey compiled script\r\n"},
    {"launch4j-layout.exe", "built with: Launch4j\r\n"},
    // .NET: stand-ins made by mcs with the marks of the tools' own.
    {"dotnet-confuserex.exe", "protector: ConfuserEx 1.0.0 (signature match)\r\n"},
    {"dotnet-confuser.exe", "protector: Confuser 1.9.0.0 (signature match)\r\n"},
    {"dotnet-dotfuscator.exe", "protector: Dotfuscator (signature match)\r\n"},
    {"dotnet-smartassembly.exe", "protector: SmartAssembly 8.1.0.4892 (signature match)\r\n"},
    {"dotnet-cryptoobfuscator.exe", "protector: Crypto Obfuscator (signature match)\r\n"},
    {"dotnet-agiledotnet.exe", "protector: Agile.NET (signature match)\r\n"},
    {"dotnet-costura.exe", "built with: Costura (Fody)\r\n"},
};

TEST(DetectionsTest, InstallersSelfExtractorsAndProtectorsAreNamed) {
    for (const Named& c : NAMED) {
        SCOPED_TRACE(c.file);
        Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        std::string text = "\r\n" + Scan(bytes);  // the first line too after a line's end
        EXPECT_THAT(text, HasSubstr("\r\n" + c.line)) << text;
        EXPECT_THAT(text, Not(HasSubstr("packed:"))) << "no false alarm";
    }
    // An archive behind a plain program is an archive, not a self-extractor.
    for (const char* file : {"7z-behind.exe", "zip-behind.exe", "cab-behind.exe"}) {
        SCOPED_TRACE(file);
        EXPECT_THAT(Scan(ReadFixture(file)), Not(HasSubstr("installer:")));
    }
}

// What merely holds a tool's words or magic, or its module without what it
// extracts, or its mark moved, is not named; each beside a fixture that is.
TEST(DetectionsTest, NearMissesAreNotNamed) {
    const struct {
        const char* file;
        const char* shows;  // what it does show, where there is something to show
    } cases[] = {
        {"nsis-nearmiss-bare-stub.exe", nullptr},
        {"nsis-nearmiss-strings.exe", nullptr},
        {"nsis-nearmiss-words.txt", nullptr},  // text: no place of a program's
        {"7z-nearmiss-module-alone.exe", "product: 7-Zip "},
        {"7z-nearmiss-config-only.exe", "overlay: "},
        {"zip-nearmiss-magic.exe", "overlay: "},
        {"cab-nearmiss-magic.exe", "overlay: "},
        {"7z-nearmiss-magic.exe", "overlay: "},
        {"7z-nearmiss-console-module.elf", nullptr},
        {"zip-nearmiss-unzipsfx.elf", nullptr},
        {"iexpress-nearmiss-text.exe", nullptr},
        {"winzip-sfx-nearmiss-alone.exe", "product: "},
        {"inno-uninstaller-nearmiss-product.exe", "product: Example 6.3.1"},
        {"squirrel-nearmiss-id.exe", "holds: ZIP at 0x"},  // a ZIP, in another resource
        {"autoit-nearmiss-text.exe", nullptr},
        {"autohotkey-nearmiss-name.exe", nullptr},
        {"launch4j-nearmiss-alone.exe", nullptr},
        {"dotnet-nearmiss-strings.exe", "built with: .NET"},
        {"dotnet-nearmiss-unapplied.exe", "built with: .NET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        std::string text = Scan(bytes);
        for (const char* kind : {"installer: ", "archive: ", "packer: ", "protector: "})
            EXPECT_THAT(text, Not(HasSubstr("\r\n" + std::string(kind)))) << text;
        for (const char* tool : {"AutoIt", "AutoHotkey", "Launch4j", "Costura"})
            EXPECT_THAT(text, Not(HasSubstr("built with: " + std::string(tool))));
        if (c.shows) {
            EXPECT_THAT(text, HasSubstr("\r\n" + std::string(c.shows)));
        }
    }
    // An archive's magic behind a program, with no archive behind it, holds nothing.
    for (const char* file : {"zip-nearmiss-magic.exe", "cab-nearmiss-magic.exe",
                             "7z-nearmiss-magic.exe", "7z-nearmiss-config-only.exe"}) {
        SCOPED_TRACE(file);
        EXPECT_THAT(Scan(ReadFixture(file)), Not(HasSubstr("holds:")));
    }
}

// The marks of real installers moved off the place their loaders read them
// at are not named: NSIS's header off its 512-byte boundary, Inno Setup's
// offset table with its checksum broken, a cabinet's size beyond its data.
TEST(DetectionsTest, InstallersWhoseHeaderDoesNotHoldAreNotNamed) {
    Bytes nsis = ReadFixture("nsis-x86-unicode-lzma.exe");
    ASSERT_GT(nsis.size(), 0x17A00u);
    Bytes uninstaller = nsis, unknownFlag = nsis;
    uninstaller[0x17A00] = 0x01;  // the first header's flags, as an uninstaller's
    EXPECT_THAT(Scan(uninstaller), HasSubstr("\r\ninstaller: NSIS 3.08 uninstaller, data at "));
    unknownFlag[0x17A00] = 0x10;  // a flag the header has no such
    EXPECT_THAT(Scan(unknownFlag), Not(HasSubstr("installer:")));
    nsis.insert(nsis.begin() + 0x17A00, 4, 0);  // the header now 4 bytes late
    EXPECT_THAT(Scan(nsis), Not(HasSubstr("installer:")));

    Bytes inno = ReadFixture("inno641-setup.exe");
    const std::string table = "rDlPtS";
    auto at = std::search(inno.begin(), inno.end(), table.begin(), table.end());
    ASSERT_NE(at, inno.end());
    at[20] ^= 1;  // TotalSize, which the table's CRC-32 covers
    EXPECT_THAT(Scan(inno), Not(HasSubstr("installer:")));

    Bytes cab = ReadFixture("cab-behind.exe");
    ASSERT_GT(cab.size(), 0x3A00u + 12);
    cab[0x3A00 + 11] = 0x40;  // its stated size now beyond the file
    EXPECT_THAT(Scan(cab), Not(HasSubstr("archive:")));
    EXPECT_THAT(Scan(cab), Not(HasSubstr("holds:")));
}

// The PE section flags for code (0x20), execute (0x20000000), read (0x40000000) and write
// (0x80000000), added up.
constexpr uint32_t SCN_CODE_RWX = 0xE0000020;

TEST(DetectionsTest, WritableExecutableCodeOfRandomBytesIsLikelyPacked) {
    Bytes pe = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(pe.empty());
    EXPECT_THAT(Scan(pe), Not(HasSubstr("packed:"))) << "an ordinary program";

    fixtures::PeFile file(pe);
    for (size_t i = 0; i < file.SectionCount(); ++i)
        file.SetSectionCharacteristics(i, SCN_CODE_RWX);
    file.FillWithNoise(0, 0x9E3779B9);  // .text: its code becomes noise
    pe = file.bytes();
    std::string text = Scan(pe);
    EXPECT_THAT(text, HasSubstr("\r\npacked: likely ("));
    EXPECT_THAT(text, HasSubstr("writable and executable sections"));
    EXPECT_THAT(text, HasSubstr(".text entropy 7.9"));
}

// The verdict rests on compressed-looking bytes where the program starts or
// keeps its body; the other signs only support it, and no imports is no sign.
TEST(PackingVerdictTest, NeedsDenseBytesAndASecondSign) {
    const std::vector<std::string> loader = {
        "kernel32.dll!LoadLibraryA", "kernel32.dll!GetProcAddress", "kernel32.dll!VirtualProtect"};
    const std::vector<std::string> plain = {
        "kernel32.dll!LoadLibraryA", "kernel32.dll!GetProcAddress", "kernel32.dll!CreateFileW",
        "kernel32.dll!ReadFile",     "kernel32.dll!WriteFile",      "kernel32.dll!CloseHandle",
        "user32.dll!MessageBoxW"};
    struct Case {
        const char* what;
        bool judged, last, writable;
        std::vector<std::string> imports;
        double code, densest;
        const char* line;  // the value of the "packed:" line; empty: none
    };
    const Case cases[] = {
        {"dense code, written to and last", true, true, true, plain, 7.9, 7.9,
         "likely (UPX1 entropy 7.90, entry point in the last section, "
         "a writable and executable section (UPX1))"},
        {"a loader's imports and a dense body", true, false, false, loader, 6.1, 7.6,
         "likely (.data entropy 7.60, 3 imports: LoadLibraryA, GetProcAddress, "
         "VirtualProtect)"},
        {"dense code alone", true, false, false, plain, 7.9, 7.9, ""},
        {"plain code in a writable last section", true, true, true, plain, 5.9, 6.2, ""},
        {"no imports, tiny and plain", true, true, true, {}, 0.8, 0.8, ""},
        {"no imports and dense code in the last section",
         true,
         true,
         false,
         {},
         7.5,
         7.5,
         "likely (UPX1 entropy 7.50, entry point in the last section)"},
        {"a loader's imports, nothing dense", true, false, false, loader, 6.1, 6.5, ""},
        {"an EFI program", false, true, true, {}, 7.9, 7.9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvrc::PackingEvidence e;
        e.judged = c.judged;
        e.sectionCount = 3;
        e.entryInLastSection = c.last;
        if (c.writable) e.writableExecutable = {"UPX1"};
        e.importsKnown = true;
        e.imports = c.imports;
        e.codeEntropyKnown = true;
        e.code = {"UPX1", c.code};
        e.densest = {c.densest == c.code ? "UPX1" : ".data", c.densest};
        qvrc::Report report;
        qvrc::ReportPackingVerdict(e, report);
        if (*c.line == 0) {
            EXPECT_TRUE(report.lines.empty()) << report.lines[0].text;
        } else {
            ASSERT_EQ(report.lines.size(), 1u);
            EXPECT_EQ(report.lines[0].kind, qvrc::LineKind::Packed);
            EXPECT_EQ(report.lines[0].text, c.line);
        }
    }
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
    std::memcpy(elf.data(),
                "\x7F"
                "ELF\x02\x01\x01",
                7);
    const char notice[] =
        "$Id: UPX 4.02 Copyright (C) 1996-2023 the UPX Team. All Rights Reserved. $";
    std::memcpy(elf.data() + 100, notice, sizeof notice - 1);
    EXPECT_THAT(Scan(elf), HasSubstr("\r\npacker: UPX 4.02 (signature match)\r\n"));
}

// Synthetic: FSG 1.0's entry code, laid out from its instructions at a real
// program's entry point (no FSG here): the packer is named, not guessed.
TEST(DetectionsTest, SyntheticFsg10IsNamedByItsEntryCode) {
    Bytes pe = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(pe.empty());
    fixtures::PeFile file(pe);
    // The call skips the ten bytes after it, a small routine that ends in C3 (ret). Its 75 05
    // jumps over five bytes to that ret. Changing the length of the routine means changing both
    // distances.
    const uint8_t stub[] = {0xBB, 0xD0, 0x01, 0x40, 0x00,  // mov ebx, 0x4001D0
                            0xBF, 0x00, 0x10, 0x40, 0x00,  // mov edi, 0x401000
                            0xBE, 0x00, 0x20, 0x40, 0x00,  // mov esi, 0x402000
                            0x53,                          // push ebx
                            0xE8, 0x0A, 0x00, 0x00, 0x00,  // call +10
                            0x02, 0xD2, 0x75, 0x05, 0x8A, 0x16, 0x46, 0x12, 0xD2, 0xC3};
    // The program itself is not edited through the helper here, which only supplies the offset;
    // the code is written straight into pe.
    size_t entryAt = file.SectionRawOffset(0) + file.EntryPoint() - file.SectionVirtualAddress(0);
    std::memcpy(pe.data() + entryAt, stub, sizeof stub);
    EXPECT_THAT(Scan(pe), HasSubstr("\r\npacker: FSG 1.0 (signature match)\r\n"));
}

// Synthetic: packers' and protectors' entry code and section names, laid
// out from their documented forms on a real program (none of these tools
// is here). A mark one byte off its place, one section of a set, or a
// section name that other tools give too, names nothing.
TEST(DetectionsTest, SyntheticPackerMarksAreNamedAndTheirNearMissesAreNot) {
    const Bytes hello = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(hello.empty());
    struct Case {
        const char* what;
        std::vector<std::string> sections;  // new names of the first sections, in order
        std::vector<uint8_t> entry;         // written at the entry point
        size_t entryShift;                  // bytes after it
        const char* line;                   // nullptr: no packer or protector line
    };
    using B = std::vector<uint8_t>;
    const B mpress = {0x60, 0xE8, 0,    0,    0,    0,    0x58, 0x05, 1,    2,    3,
                      4,    0x8B, 0x30, 0x03, 0xF0, 0x2B, 0xC0, 0x8B, 0xFE, 0x66, 0xAD};
    const B pecompact = {0xB8, 1,    2,    3,    4,   0x50, 0x64, 0xFF, 0x35, 0,    0,    0,
                         0,    0x64, 0x89, 0x25, 0,   0,    0,    0,    0x33, 0xC0, 0x89, 0x08,
                         'P',  'E',  'C',  'o',  'm', 'p',  'a',  'c',  't',  '2',  0};
    const B petite = {0xB8, 1, 2, 3, 4, 0x66, 0x9C, 0x60, 0x50};
    const B petite2 = {0xB8, 1, 2, 3,    4,    0x68, 5, 6, 7, 8, 0x64, 0xFF, 0x35, 0,
                       0,    0, 0, 0x64, 0x89, 0x25, 0, 0, 0, 0, 0x66, 0x9C, 0x60, 0x50};
    const B fsg133 = {0xBE, 0xA4, 0x01, 0x40, 0x00, 0xAD, 0x93, 0xAD, 0x97, 0xAD, 0x56,
                      0x96, 0xB2, 0x80, 0xA4, 0xB6, 0x80, 0xFF, 0x13, 0x73, 0xF9};
    const B fsg20 = {0x87, 0x25, 1, 2, 3, 4, 0x61, 0x94, 0x55, 0xA4, 0xB6, 0x80, 0xFF, 0x13};
    const B aspr = {0x90, 0x60, 0xE8, 3,    0,    0,    0,    0xE9,
                    0xEB, 0x04, 0x5D, 0x45, 0x55, 0xC3, 0xE8, 1};
    const Case cases[] = {
        {"MPRESS", {}, mpress, 0, "packer: MPRESS"},
        {"MPRESS a byte late", {}, mpress, 1, nullptr},
        {"PECompact 2", {}, pecompact, 0, "packer: PECompact 2"},
        {"Petite 1.x", {}, petite, 0, "packer: Petite"},
        {"Petite 2.x", {}, petite2, 0, "packer: Petite"},
        {"FSG 1.33", {}, fsg133, 0, "packer: FSG 1.33"},
        {"FSG 2.0", {}, fsg20, 0, "packer: FSG 2.0"},
        {"ASProtect SKE", {".text", ".adata"}, aspr, 0, "protector: ASProtect"},
        {"ASProtect's entry without its section", {}, aspr, 0, nullptr},
        {"Armadillo", {".text1", ".adata", ".data1", ".pdata"}, {}, 0, "protector: Armadillo"},
        {"three of Armadillo's four", {".text1", ".adata", ".data1"}, {}, 0, nullptr},
        {".adata alone (ASPack's and others')", {".text", ".adata"}, {}, 0, nullptr},
        {".packed alone", {".packed"}, {}, 0, nullptr},
        {"yoda's Crypter", {".text", ".yP"}, {}, 0, "protector: yoda's Crypter"},
        {"PESpin", {".text", ".taz"}, {}, 0, "protector: PESpin"},
        {"SecuROM", {".text", ".securom"}, {}, 0, "protector: SecuROM"},
        {"SecuROM 4", {".text", ".cms_t", ".cms_d"}, {}, 0, "protector: SecuROM"},
        {"half of SecuROM 4's", {".text", ".cms_t"}, {}, 0, nullptr},
        {"SafeDisc", {".text", "stxt774"}, {}, 0, "protector: SafeDisc"},
        {"WWPack32", {".text", ".WWPACK"}, {}, 0, "packer: WWPack32"},
        {"ASProtect 1.x", {".text", ".aspr"}, {}, 0, "protector: ASProtect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::PeFile file(hello);
        for (size_t i = 0; i < c.sections.size(); ++i) file.RenameSection(i, c.sections[i]);
        Bytes pe = file.bytes();
        size_t entryAt =
            file.SectionRawOffset(0) + file.EntryPoint() - file.SectionVirtualAddress(0);
        std::copy(c.entry.begin(), c.entry.end(), pe.begin() + entryAt + c.entryShift);
        std::string text = Scan(pe);
        if (c.line) {
            EXPECT_THAT(text, HasSubstr("\r\n" + std::string(c.line) + " (signature match)\r\n"));
        } else {
            EXPECT_THAT(text, Not(HasSubstr("\r\npacker: ")));
            EXPECT_THAT(text, Not(HasSubstr("\r\nprotector: ")));
        }
    }
}

// Synthetic: InstallShield's setup with its files behind it opens its data
// with its name (laid out from that description on a real program); the
// name further on is no such data.
TEST(DetectionsTest, InstallShieldDataIsNamedOnlyWhereItStarts) {
    Bytes data = ReadFixture("mingw-hello.exe");
    ASSERT_FALSE(data.empty());
    Bytes moved = data;
    const std::string head("InstallShield\0\x02\0\0\0", 18), text = "see InstallShield";
    data.insert(data.end(), head.begin(), head.end());
    moved.insert(moved.end(), text.begin(), text.end());
    EXPECT_THAT(Scan(data), HasSubstr("\r\ninstaller: InstallShield (signature match)\r\n"));
    EXPECT_THAT(Scan(moved), Not(HasSubstr("installer:")));
}

// A DOS program (laid out from the MZ header's published fields: one
// 512-byte page) with a ZIP archive behind its image, as DOS
// self-extractors are made.
TEST(DetectionsTest, DosSelfExtractingZipIsNamed) {
    Bytes dos = fixtures::Builder(512).At(0).Text("MZ").U16(0).U16(1).Done();
    Bytes zip = fixtures::Zip({"a.txt"});
    dos.insert(dos.end(), zip.begin(), zip.end());
    std::string text = Scan(dos);
    EXPECT_THAT(text, testing::StartsWith("DOS self-extracting ZIP archive\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nholds: ZIP at 0x200 (1 entry, 108 bytes)\r\n"));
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
        "packer | Long | overlay | \"" +
        std::string(60, 'E') + "\"\n";
    qvrc::ScanOptions options;
    options.userRules = rules;
    std::string text = Scan(pe, options);
    EXPECT_THAT(text, HasSubstr("\r\ninstaller: Example Setup 2.5 (signature match)\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nproblem: rule \"Broken\" (qvrc.rules line 3) skipped: "
                                "unterminated text in pattern\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Long")))
        << "a pattern longer than the overlay matches nothing";
}

// A rule's name in any script, as the rules file is UTF-8: in the system's
// code page in the printed lines (Latin-1's byte here, as in 1252), UTF-8
// in the JSON; a control character in a name is still refused.
TEST(DetectionsTest, RuleNamesInAnyScriptAreKept) {
    qvrc::ScanOptions options;
    options.userRules =
        "compiler | \xC3\x89xample L\xC3\xA4ng | head:64 | \"EXLANG/\" | +7:4\n"
        "compiler | Next\xC2\x85Line | head:64 | \"EXLANG/\"\n";  // U+0085, a control
    Bytes sample = fixtures::Text("\x01\x02 EXLANG/7.1 \x03\x04");
    std::string text = Scan(sample, options);
    EXPECT_THAT(text, HasSubstr("\r\nbuilt with: \xC9xample L\xE4ng 7.1\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nproblem: rule \"Next??Line\" (qvrc.rules line 2) skipped: "
                                "name not printable UTF-8\r\n"));
    qvrc::MemorySource source(sample);
    EXPECT_THAT(qvrc::ScanSourceJson(source, {"f", ""}, options).text,
                HasSubstr("\"value\":\"\xC3\x89xample L\xC3\xA4ng 7.1\""));
}

// Every program the tests' tools made, of any kind: none looks packed, and
// none is named a packer or protector but the stand-ins made to be; the
// fixtures packed on purpose are named "packed-..." and must be seen so.
TEST(DetectionsTest, NoFalseAlarmOnAnyRealFixture) {
    size_t seen = 0;
    for (const std::string& path : BuiltFixtureFiles()) {
        Bytes data = ReadFileBytes(path);
        if (data.empty()) continue;
        SCOPED_TRACE(path);
        ++seen;
        std::string text = Scan(data);
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        bool packed = name.rfind("packed-", 0) == 0;
        EXPECT_EQ(text.find("\r\npacked: likely") != std::string::npos, packed);
        bool standIn = std::any_of(std::begin(NAMED), std::end(NAMED), [&](const Named& c) {
            return name == c.file && c.line.rfind("protector: ", 0) == 0;
        });
        if (standIn) continue;
        EXPECT_THAT(text, Not(HasSubstr("\r\npacker: ")));
        EXPECT_THAT(text, Not(HasSubstr("\r\nprotector: ")));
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
    ProgramRun run =
        RunProgram(Quote(temp.path() + "qvrc.exe") + " " + Quote(temp.path() + "sample.bin"));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.out, HasSubstr("\r\nbuilt with: Example Lang 7.1\r\n"));
    EXPECT_THAT(run.out,
                HasSubstr("\r\nproblem: rule (qvrc.rules line 3) skipped: want 4 or 5 fields"));
}

// A rules file that is there but cannot be read is a problem line that
// says why: a folder, a file another program holds for itself, a FIFO and
// a link to nothing (the last two made by the build, which a Windows
// program cannot make). A UTF-16 file as PowerShell 5 writes it is read.
TEST(DetectionsTest, ARulesFileThatCannotBeReadSaysWhy) {
    TempFolder temp("qvrc-rules-unread");
    std::ofstream(temp.path() + "sample.bin", std::ios::binary) << "\x01\x02 EXLANG/7.1 \x03\x04";
    // Runs a fresh copy of the scanner in the given folder on the one sample and returns what it
    // printed. The copy is deleted afterwards, which leaves the build's own case folders as they
    // were.
    auto scan = [&](const std::string& folder) {
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this lambda returns
        // a string.
        EXPECT_TRUE(CopyFromBuild("qvrc.exe", folder + "qvrc.exe")) << folder;
        ProgramRun run =
            RunProgram(Quote(folder + "qvrc.exe") + " " + Quote(temp.path() + "sample.bin"));
        DeleteFileA((folder + "qvrc.exe").c_str());
        // Rules that cannot be read do not fail the scan; they only add a problem line.
        EXPECT_EQ(run.exitCode, 0u);
        return run.out;
    };
    char made[MAX_PATH];  // the \\?\ form that copying takes has no ".."
    GetFullPathNameA((BinaryFolder() + "..\\rules_cases\\").c_str(), MAX_PATH, made, nullptr);
    std::string folder = MakeFolder(temp.path() + "folder\\");
    // A folder with the name of the rules file: the name exists, but there is no file to read.
    CreateDirectoryA((folder + "qvrc.rules").c_str(), nullptr);
    const struct {
        const char* what;
        std::string folder;
        const char* line;
    } cases[] = {
        {"a folder", folder, "problem: qvrc.rules not read: a directory"},
        {"a FIFO", std::string(made) + "fifo\\",
         "problem: qvrc.rules not read: not a file (a pipe or a device)"},
        {"a link to nothing", std::string(made) + "dangling\\",
         "problem: qvrc.rules not read: a link to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(scan(c.folder), HasSubstr("\r\n" + std::string(c.line) + "\r\n"));
    }

    std::string held = MakeFolder(temp.path() + "held\\");
    std::ofstream(held + "qvrc.rules", std::ios::binary)
        << "compiler | Example Lang | head:64 | \"EXLANG/\"\r\n";
    // A share mode of 0 keeps every other open out until the handle is closed. The stream above
    // has closed by now; were it still open, this call would fail.
    HANDLE holder = CreateFileA((held + "qvrc.rules").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the handle the next check would find a readable file and say nothing about one in
    // use.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_THAT(scan(held),
                HasSubstr("\r\nproblem: qvrc.rules not read: in use by another program\r\n"));
    CloseHandle(holder);
    // The same file once released, which shows that the lock and not the content caused the
    // problem line. The rule has no version field, so the name stands alone.
    EXPECT_THAT(scan(held), HasSubstr("\r\nbuilt with: Example Lang\r\n")) << "once let go, read";

    std::string utf16 = MakeFolder(temp.path() + "utf16\\");
    std::string bytes = "\xFF\xFE";  // PowerShell 5's `>`: a mark, then UTF-16 little-endian
    // The text is plain ASCII, so a zero byte after each character makes it UTF-16 little-endian.
    for (char c : std::string("compiler | Example Lang | head:64 | \"EXLANG/\" | +7:4\r\n"))
        bytes += std::string{c, '\0'};
    std::ofstream(utf16 + "qvrc.rules", std::ios::binary) << bytes;
    EXPECT_THAT(scan(utf16), HasSubstr("\r\nbuilt with: Example Lang 7.1\r\n"));
}

}  // namespace
