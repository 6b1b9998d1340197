// The findings as JSON: strings escaped and kept to Unicode, kind names
// from the table of line kinds, every line whole, and many files' results
// in the order given whatever the threads do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "built_fixtures.h"
#include "core/batch.h"
#include "core/scan.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "fields/unicode.h"
#include "output/json_output.h"
#include "output/json_text.h"
#include "pe_file.h"
#include "report/report.h"

namespace {

// The three UTF-8 bytes of U+FFFD, the replacement character. The tables below splice one in for
// each byte that is not UTF-8 and for each lone surrogate.
const std::string FFFD = "\xEF\xBF\xBD";

// Each row goes through two functions: JsonString must give valid text even for bad bytes, and
// IsUtf8 must tell that a replacement was needed, since the text with U+FFFD in it no longer shows
// which bytes stood there.
TEST(JsonTextTest, EscapesControlsAndReplacesWhatIsNotUtf8) {
    struct Case {
        std::string bytes, json;
        // False in just those rows whose expected JSON holds U+FFFD, so the two functions have to
        // agree on what counts as UTF-8.
        bool utf8;
    };
    // Replacement goes by byte, not by sequence: the three bytes ED A0 80 give three U+FFFD, and
    // the cut-off E6 97 gives two. DEL (7F) is escaped like the controls below 20, though JSON
    // does not ask for it. The row that starts with a NUL passes its length, as the literal alone
    // would end there.
    const Case cases[] = {
        {"plain", "\"plain\"", true},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\"", true},
        {"\n\r\t", "\"\\n\\r\\t\"", true},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", true},
        {"\xD0\x9F\xD1\x80", "\"\xD0\x9F\xD1\x80\"", true},  // Cyrillic
        {"\xE6\x97\xA5", "\"\xE6\x97\xA5\"", true},          // CJK
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", true},  // past the BMP
        {"a\xFF"
         "b",
         "\"a" + FFFD + "b\"", false},                                         // never UTF-8
        {"\xC0\xAF", "\"" + FFFD + FFFD + "\"", false},                        // overlong '/'
        {"\xED\xA0\x80", "\"" + FFFD + FFFD + FFFD + "\"", false},             // a surrogate
        {"\xF4\x90\x80\x80", "\"" + FFFD + FFFD + FFFD + FFFD + "\"", false},  // past U+10FFFF
        {"\xE6\x97", "\"" + FFFD + FFFD + "\"", false},                        // cut short
    };
    for (const Case& c : cases) {
        // The trace is in hex because many rows are not printable text.
        SCOPED_TRACE(qvrc::HexText(c.bytes));
        EXPECT_EQ(qvrc::JsonString(c.bytes), c.json);
        EXPECT_EQ(qvrc::IsUtf8(c.bytes), c.utf8);
    }
    // Two lowercase digits a byte with nothing between them: '/' is 2f and FF is ff. The path_hex
    // member checked further down has the same form.
    EXPECT_EQ(qvrc::HexText("/\xFF"), "2fff");
}

TEST(JsonTextTest, Utf16PairsBecomeOneCharacterLoneSurrogatesFffd) {
    struct Case {
        std::u16string units;
        std::string utf8;
        bool paired;
    };
    const Case cases[] = {
        {u"abc", "abc", true},
        {u"\u00E9\u65E5", "\xC3\xA9\xE6\x97\xA5", true},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", true},
        {{u'a', 0xD83D}, "a" + FFFD, false},
        {{0xDE00, u'b'}, FFFD + "b", false},
        {{0xDE00, 0xD83D}, FFFD + FFFD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(qvrc::Utf16ToUtf8(c.units), c.utf8);
        EXPECT_EQ(qvrc::IsUtf16(c.units), c.paired);
    }
}

// Names are what readers of the JSON match on, so two kinds sharing a name could not be told
// apart. The set gathered here serves twice: to catch a duplicate and to compare with the
// documented list.
TEST(JsonOutputTest, EveryKindHasItsOwnName) {
    std::set<std::string> names;
    for (const qvrc::LineKindRow& row : qvrc::LineKinds()) {
        std::string name = qvrc::LineKindName(row.kind);
        EXPECT_FALSE(name.empty()) << row.legend;
        // The second member of what insert returns is false when the name was in the set already,
        // that is, when an earlier row has it.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    // The schema in docs/json.md lists these (a kind added to the table goes there too,
    // and into tests/qvrc/report/json_lines_test.py); errors are objects of their own.
    const std::set<std::string> documented = {"format",
                                              "built with",
                                              "packer",
                                              "protector",
                                              "packed",
                                              "installer",
                                              "archive",
                                              "product",
                                              "signature",
                                              "debug file",
                                              "build id",
                                              "uuid",
                                              "hardening",
                                              "linked",
                                              "sections",
                                              "overlay",
                                              "members",
                                              "boxes",
                                              "custom sections",
                                              "font version",
                                              "first font",
                                              "creator",
                                              "backing file",
                                              "generator",
                                              "database format",
                                              "names",
                                              "rule after the last transition",
                                              "block map",
                                              "lumps",
                                              "title",
                                              "author",
                                              "source",
                                              "header",
                                              "arguments",
                                              "key",
                                              "first certificate",
                                              "content",
                                              "encrypted safe",
                                              "written by",
                                              "system",
                                              "hardware",
                                              "translator",
                                              "first module",
                                              "detail",
                                              "holds",
                                              "entropy",
                                              "section entropy",
                                              "problem",
                                              "error"};
    // Equality works in both directions: a kind missing from the list fails, and so does a listed
    // name that no kind has any more.
    EXPECT_EQ(names, documented);
}

// Lines are added as detail, sections, format, problem, but are expected as format, sections,
// detail, problem: the kind decides the place, and only lines of one kind keep the order they were
// added in.
TEST(JsonOutputTest, AllLinesInPlaceOrderWithTheirValuesWhole) {
    qvrc::Report report;
    std::string longValue(300, 'x');
    report.Add(qvrc::LineKind::Detail, longValue);
    // Twelve names reach past s9 on purpose: sorted as text, s10 would come before s2, so the
    // expected order shows that sections are neither sorted nor shortened to a few.
    const std::vector<std::string> sections = {"s0", "s1", "s2", "s3", "s4",  "s5",
                                               "s6", "s7", "s8", "s9", "s10", "s11"};
    for (const std::string& name : sections) report.Add(qvrc::LineKind::Sections, name);
    report.Add(qvrc::LineKind::Format, "Some \"format\"");
    report.Problem("cut short");
    // The size is the number passed in, not something measured from the report. The last argument
    // asks for problems to be shown.
    std::string object = qvrc::JsonFileObject({"d/f", ""}, 42, report, nullptr, true);
    std::string expected =
        "{\"schema\":2,\"path\":\"d/f\",\"size\":42,\"findings\":["
        "{\"kind\":\"format\",\"value\":\"Some \\\"format\\\"\"},";
    for (const std::string& name : sections)
        expected += "{\"kind\":\"sections\",\"value\":\"" + name + "\"},";
    expected += "{\"kind\":\"detail\",\"value\":\"" + longValue +
                "\"},"
                "{\"kind\":\"problem\",\"value\":\"cut short\"}]}\n";
    EXPECT_EQ(object, expected);
    // The same report with problems not asked for: the line is still held in it but must not reach
    // the object.
    EXPECT_EQ(qvrc::JsonFileObject({"d/f", ""}, 42, report, nullptr, false).find("problem"),
              std::string::npos);
}

TEST(JsonOutputTest, ErrorObjectsAndPathsThatAreNotText) {
    EXPECT_EQ(qvrc::JsonErrorObject({"a\"b", ""}, "cannot open (no such file)"),
              "{\"schema\":2,\"path\":\"a\\\"b\",\"error\":\"cannot open (no such file)\"}\n");
    // The path comes as a pair: a readable form and, only when the name is not text, its raw
    // bytes. A second part that is not empty adds path_hex, so the exact name can be recovered:
    // 'x' FF becomes 78ff.
    EXPECT_EQ(qvrc::JsonErrorObject({"x" + FFFD, "x\xFF"}, "e"),
              "{\"schema\":2,\"path\":\"x" + FFFD + "\",\"path_hex\":\"78ff\",\"error\":\"e\"}\n");
}

TEST(TextPolicyTest, ListsAndTextsCutOnlyWhenTheyAreNotKeptWhole) {
    using qvrc::TextPolicy;
    std::vector<std::string> names(40, "name");
    std::string cut = qvrc::JoinLimited(TextPolicy::Cut, names, 30);
    // Six names and the spaces between them take 6 * 5 - 1 = 29 characters; a seventh would make
    // 34, over the limit of 30. The " ..." is added after that count, so the result may be longer
    // than the limit.
    EXPECT_EQ(cut, "name name name name name name ...");
    std::string text(200, 'a');
    // The limits are passed under Whole as well but must not cut: forty names of four letters with
    // 39 spaces are 199 characters.
    EXPECT_EQ(qvrc::JoinLimited(TextPolicy::Whole, names, 30).size(), 40 * 5 - 1);
    EXPECT_EQ(qvrc::Printable(TextPolicy::Whole, text, 40), text);
    // The whole name of 150 characters and seven characters around it, although the limit given is
    // 60.
    EXPECT_EQ(qvrc::SignerLine(TextPolicy::Whole, "s", std::string(150, 'n'), "", "", 60).size(),
              150 + 7);
    EXPECT_EQ(qvrc::Printable(TextPolicy::Cut, text, 40), std::string(40, 'a') + "...");
}

TEST(TextPolicyTest, Utf16TextBecomesUtf8InsteadOfTheCodePage) {
    using qvrc::TextPolicy;
    // Six Cyrillic letters and one e acute, so that a single string holds both characters that
    // Latin-1 lacks and one that it has.
    const std::u16string russian = u"\u041F\u0440\u0438\u0432\u0435\u0442 \u00E9";
    // Cut, this program's code page: Latin-1, which lacks Cyrillic.
    EXPECT_EQ(qvrc::AnsiText(TextPolicy::Cut, russian, 40), "?????? \xE9");
    // Nothing is lost here: the Cyrillic letters keep two bytes each, and the e acute is C3 A9
    // instead of the single byte E9.
    EXPECT_EQ(qvrc::AnsiText(TextPolicy::Whole, russian, 40),
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC3\xA9");
    // Controls stay out of a value.
    EXPECT_EQ(qvrc::AnsiText(TextPolicy::Whole, u"a\u0001b", 40), "a?b");
}

// Two steps are told apart: the coding says how bytes become characters, and the policy says how
// characters are written out. Hence the same input gives different bytes under Cut and Whole, and
// a '?' can come from either step: a byte that cannot be decoded, or a character the code page
// lacks.
TEST(TextPolicyTest, TextsFromFilesAreDecodedAsTheirFormatSaysBeforeTheCodePage) {
    using qvrc::FileText;
    using qvrc::TextCoding;
    using qvrc::TextPolicy;
    // Cut, in this program's Latin-1: UTF-8's e acute and middle dot as their
    // one byte each, a byte that breaks UTF-8 as '?'.
    EXPECT_EQ(FileText(TextPolicy::Cut, "Caf\xC3\xA9 \xC2\xB7 \xFF", TextCoding::Utf8, 40),
              "Caf\xE9 \xB7 ?");
    // windows-1252's euro sign, which Latin-1 lacks, and its e acute.
    EXPECT_EQ(FileText(TextPolicy::Cut, "\x80 \xE9", TextCoding::Windows1252, 40), "? \xE9");
    // Byte 80 must be read as windows-1252, where it is the euro sign U+20AC, hence E2 82 AC. Read
    // as Latin-1 it would be a control character.
    EXPECT_EQ(FileText(TextPolicy::Whole, "\x80 \xE9", TextCoding::Windows1252, 40),
              "\xE2\x82\xAC \xC3\xA9");
    // Bytes of a code page not known, and UTF-16 of either byte order.
    EXPECT_EQ(FileText(TextPolicy::Cut, "caf\xE9", TextCoding::Ascii, 40), "caf?");
    // The length is given because the text begins with a NUL. The pairs 00 61 and 04 1F are 'a'
    // and U+041F; the next check swaps the bytes of each pair and expects the same text.
    EXPECT_EQ(FileText(TextPolicy::Whole, std::string("\0a\x04\x1F", 4), TextCoding::Utf16Be, 40),
              "a\xD0\x9F");
    EXPECT_EQ(FileText(TextPolicy::Whole, std::string("a\0\x1F\x04", 4), TextCoding::Utf16Le, 40),
              "a\xD0\x9F");
    // Cut by characters: a character of two bytes is never split.
    EXPECT_EQ(FileText(TextPolicy::Cut, "\xC3\xA9\xC3\xA9\xC3\xA9", TextCoding::Utf8, 2),
              "\xE9\xE9...");
    std::string many;
    // The <= makes one character more than the limit, the smallest text that has to be cut.
    for (size_t i = 0; i <= qvrc::WHOLE_TEXT_LIMIT; ++i) many += "\xC3\xA9";
    std::string whole = FileText(TextPolicy::Whole, many, TextCoding::Utf8, 40);
    // Even Whole has an upper bound, and it counts characters: at two bytes each, twice the limit
    // in bytes is kept, followed by the dots.
    EXPECT_EQ(whole, many.substr(0, 2 * qvrc::WHOLE_TEXT_LIMIT) + "...");
}

TEST(RunInOrderTest, ResultsComeInIndexOrderThoughTheyFinishOutOfIt) {
    // The first waits until the next three are done, so they finish first.
    std::atomic<int> others{0};
    // Runs on several threads at once, so the counter it shares is atomic. With four jobs, index 0
    // can hold one of them while the other three go on to finish indexes 1 to 3.
    auto work = [&](size_t i) {
        if (i == 0) {
            // The deadline turns a runner that does one item at a time into a failed check with a
            // telling message; without it the test would hang.
            auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (others < 3 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::yield();
            return std::string(others >= 3 ? "first after three" : "first, three never done");
        }
        ++others;
        return std::to_string(i);
    };
    std::vector<std::string> written;
    qvrc::RunInOrder(200, 4, work, [&](const std::string& r) {
        // The vector has no lock: this relies on results being handed over one at a time, however
        // many threads do the work.
        written.push_back(r);
        return true;
    });
    ASSERT_EQ(written.size(), 200u);
    EXPECT_EQ(written[0], "first after three");
    for (size_t i = 1; i < written.size(); ++i) EXPECT_EQ(written[i], std::to_string(i));

    written.clear();
    // With nothing to do and eight jobs allowed, the call must still return, and without writing.
    qvrc::RunInOrder(0, 8, work, [&](const std::string& r) {
        written.push_back(r);
        return true;
    });
    EXPECT_TRUE(written.empty());
    // Zero jobs is what the options hold when --jobs was not given, so it has to turn into a
    // usable number; a number that was given is kept as it is.
    EXPECT_GE(qvrc::JobsToUse(0), 1u);
    EXPECT_EQ(qvrc::JobsToUse(3), 3u);
}

TEST(RunInOrderTest, AFailedWriteBeginsNoMoreWork) {
    std::atomic<size_t> begun{0};
    auto work = [&](size_t i) {
        ++begun;
        return std::to_string(i);
    };
    size_t writes = 0;
    // The false from the writer has to do two things: reach the caller as the return value, and
    // stop the workers from taking further indexes.
    bool written = qvrc::RunInOrder(100000, 4, work, [&](const std::string&) {
        return ++writes < 10;  // the reader went away at the tenth
    });
    EXPECT_FALSE(written);
    // Exactly ten: the call that returned false is the last, even if later results were ready by
    // then.
    EXPECT_EQ(writes, 10u);
    // At most the window ahead of the writing was begun, not all 100000.
    EXPECT_LT(begun.load(), 10u + 4 * qvrc::ordered::AHEAD_PER_JOB + 4);
}

TEST(RunInOrderTest, AFileThatThrowsGivesItsErrorObject) {
    // The callback can fail in two ways, and both must end as an error object for that path, so
    // that one file cannot end a run over many. Here it throws, and running out of memory gets its
    // own wording.
    qvrc::ScanResult thrown = qvrc::GuardedJson(
        {"big", ""}, [](std::string&) -> qvrc::ScanResult { throw std::bad_alloc(); });
    EXPECT_EQ(thrown.exitCode, qvrc::EXIT_FILE_ERROR);
    EXPECT_EQ(thrown.text,
              "{\"schema\":2,\"path\":\"big\",\"error\":\"cannot scan (out of memory)\"}\n");
    // The other way: the callback returns empty text and leaves the reason in problem, from which
    // the object is then built.
    qvrc::ScanResult refused = qvrc::GuardedJson({"f", ""}, [](std::string& problem) {
        problem = "cannot open (a directory)";
        return qvrc::ScanResult{"", qvrc::EXIT_FILE_ERROR};
    });
    EXPECT_EQ(refused.text,
              "{\"schema\":2,\"path\":\"f\",\"error\":\"cannot open (a directory)\"}\n");
}

TEST(JsonScanTest, EmptyFilesAreScannedAndEntropyIsShownUnlessRefused) {
    qvrc::MemorySource empty(nullptr, 0);
    qvrc::ScanOptions measured;
    measured.showEntropy = true;
    // Entropy is asked for, yet an empty file has no bytes to measure, so the object leaves it out
    // instead of showing a zero. The empty file still counts as scanned, not as an error.
    qvrc::ScanResult none = qvrc::ScanSourceJson(empty, {"e", ""}, measured);
    EXPECT_EQ(none.exitCode, qvrc::EXIT_SCANNED);
    EXPECT_EQ(none.text,
              "{\"schema\":2,\"path\":\"e\",\"size\":0,\"findings\":[{\"kind\":\"format\","
              "\"value\":\"empty file\"}]}\n")
        << "no entropy to measure";

    // One byte value repeated has an entropy of exactly 0, so the printed number can be checked
    // digit for digit.
    std::vector<uint8_t> text(64, 'a');
    qvrc::MemorySource source(text);
    qvrc::ScanOptions options;
    std::string problem;
    // The options come from the parser and not by hand, because it is --json that turns entropy on
    // when nothing is said about it.
    ASSERT_TRUE(qvrc::ParseArguments({"--json", "t"}, options, problem)) << problem;
    qvrc::ScanResult scanned = qvrc::ScanSourceJson(source, {"t", ""}, options);
    EXPECT_EQ(scanned.exitCode, qvrc::EXIT_SCANNED);
    EXPECT_NE(scanned.text.find("\"entropy\":{\"bits_per_byte\":0.0000,\"verdict\":\"not packed\""),
              std::string::npos)
        << scanned.text;
    // The assignment inside the call empties the options first; otherwise the file and the flags
    // of the first parse would still be in them.
    ASSERT_TRUE(qvrc::ParseArguments({"--json", "t", "-showentropy:no"}, options = {}, problem));
    EXPECT_EQ(qvrc::ScanSourceJson(source, {"t", ""}, options).text.find("entropy"),
              std::string::npos);
}

TEST(JsonScanTest, UserRulesParsedOnceServeEveryFile) {
    qvrc::ScanOptions options;
    // The first line is a rule that matches the bytes below at offset 0; the second is no rule at
    // all and must be reported with its own line number, 2.
    options.userRules = "format | Example data | at:0 | \"QVRX\"\nnonsense\n";
    qvrc::ParseUserRulesOnce(options);
    options.userRules.clear();  // the parse alone now serves
    std::vector<uint8_t> bytes = {'Q', 'V', 'R', 'X', 1, 2, 3, 4};
    for (int file = 0; file < 3; ++file) {
        qvrc::MemorySource source(bytes);
        std::string object = qvrc::ScanSourceJson(source, {"f", ""}, options).text;
        EXPECT_NE(object.find("{\"kind\":\"format\",\"value\":\"Example data\"}"),
                  std::string::npos)
            << object;
        EXPECT_NE(object.find("{\"kind\":\"problem\",\"value\":\"rule (qvrc.rules line 2) skipped"),
                  std::string::npos)
            << object;
    }
}

TEST(JsonOptionsTest, ManyFilesAndJobsOnlyWithJson) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        std::vector<std::string> files;
        unsigned jobs;
        const char* problem;
    };
    // Files keep the order given, wherever options stand between them, and jobs stays 0 when
    // --jobs is absent. A zero, a word and a missing number share one message.
    const Case cases[] = {
        {{"--json", "a", "b", "c"}, true, {"a", "b", "c"}, 0, ""},
        {{"a", "--jobs=4", "--json", "b"}, true, {"a", "b"}, 4, ""},
        {{"--json", "--jobs", "16", "a"}, true, {"a"}, 16, ""},
        {{"--json"}, false, {}, 0, "no FILE given"},
        {{"--json", "a", "--json"}, false, {}, 0, "option --json given twice"},
        {{"--json", "--jobs=0", "a"}, false, {}, 0, "--jobs takes a number from 1 to 1024"},
        {{"--json", "--jobs=x", "a"}, false, {}, 0, "--jobs takes a number from 1 to 1024"},
        {{"--json", "a", "--jobs"}, false, {}, 0, "--jobs takes a number from 1 to 1024"},
        {{"--json", "--jobs=2", "--jobs=3", "a"}, false, {}, 0, "option --jobs given twice"},
        {{"--jobs=2", "a"}, false, {}, 0, "--jobs is for --json only"},
        {{"--json", "-", "a"}, true, {"-", "a"}, 0, ""},
        {{"-"}, false, {}, 0, "- (paths from standard input) is for --json only"},
        {{"--json", "--help"}, false, {}, 0, "--help stands alone, without FILE or options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Fresh for each row, so that nothing set by one row, such as an option already seen,
        // affects the next.
        qvrc::ScanOptions options;
        std::string problem;
        ASSERT_EQ(qvrc::ParseArguments(c.arguments, options, problem), c.ok);
        EXPECT_EQ(problem, c.problem);
        // After a refusal only the message is checked; what the options hold by then is not relied
        // on.
        if (!c.ok) continue;
        EXPECT_TRUE(options.json);
        EXPECT_EQ(options.files, c.files);
        EXPECT_EQ(options.jobs, c.jobs);
        EXPECT_TRUE(options.showEntropy);
    }
}

// Every line, an empty one too, so that lines in and out pair up.
TEST(JsonOptionsTest, PathsFromInputOneALine) {
    using Paths = std::vector<std::string>;
    // A CR goes only together with the LF after it, spaces stay, and the last line needs no LF.
    // The two empty lines, one ended by LF and one by CR LF, each give an empty path.
    EXPECT_EQ(qvrc::InputPaths("a\nb c\r\n\n\r\nd"), (Paths{"a", "b c", "", "", "d"}));
    EXPECT_EQ(qvrc::InputPaths(""), Paths{});
    // An LF ends its line and does not start another, so there is one path here and not two. By
    // the same rule empty input has no paths, while a lone LF has one, which is empty.
    EXPECT_EQ(qvrc::InputPaths("only\n"), Paths{"only"});
    EXPECT_EQ(qvrc::InputPaths("\n"), Paths{""});
    // The explicit length keeps the NUL in the input, and the path must come out with it rather
    // than end there.
    EXPECT_EQ(qvrc::InputPaths(std::string("a\0b\n", 4)), Paths{std::string("a\0b", 3)});
}

// The JSON verdict is the printed one: "compressed, as gzip data is" is
// "compressed" with what it is compressed as, and `compressed_as` stands
// only where the line says so.
TEST(JsonScanTest, TheVerdictIsThePrintedOne) {
    // A gzip member (RFC 1952: magic, deflate, no flags) of incompressible data.
    fixtures::Bytes gzip = fixtures::Builder().Text("\x1F\x8B\x08").Fill(0, 6).U8(3).Done();
    // A fixed start value makes the same bytes on each run. The top eight bits are taken because
    // the low bits of such a generator repeat after short periods: the lowest byte comes round
    // again every 256 steps.
    for (uint32_t i = 0, state = 7; i < 65536; ++i)
        gzip.push_back(static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24));
    fixtures::PeFile packed(RequiredFixture("rules/mingw-hello.exe"));
    // The same program is used twice, with noise in its sections and as it was built, so the two
    // verdicts differ by what the sections hold.
    for (size_t i = 0; i < packed.SectionCount(); ++i) packed.FillWithNoise(i, uint32_t(i + 1));
    const struct {
        const char* what;
        fixtures::Bytes bytes;
        const char* printed;
    } cases[] = {
        {"gzip", gzip, "compressed, as gzip data is"},
        {"JPEG", RequiredFixture("media/real.jpg"), "not packed"},
        {"packed program", packed.bytes(), "packed or encrypted"},
        {"plain program", RequiredFixture("rules/mingw-hello.exe"), "not packed"},
    };
    qvrc::ScanOptions options;
    options.showEntropy = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvrc::MemorySource source(c.bytes);
        std::string text = qvrc::ScanSource(source, "f", options).text;
        size_t at = text.find(" bits per byte, ");
        ASSERT_NE(at, std::string::npos) << text;
        // The searched text is 16 characters long, so the verdict starts at at + 16 and runs to
        // the end of that line.
        std::string printed = text.substr(at + 16, text.find("\r\n", at) - at - 16);
        EXPECT_EQ(printed, c.printed);
        std::string object = qvrc::ScanSourceJson(source, {"f", ""}, options).text;
        // For "compressed, as gzip data is" this is 10, so the verdict is the first ten
        // characters. Without the phrase it is npos, and substr(0, npos) takes the whole text.
        size_t as = printed.find(", as ");
        std::string verdict = "\"verdict\":\"" + printed.substr(0, as) + "\",";
        if (as != std::string::npos)
            verdict +=
                "\"compressed_as\":\"" + printed.substr(as + 5, printed.size() - as - 8) + "\",";
        // The expected members are joined up to "counted", so they must stand next to each other
        // in this order with nothing in between.
        EXPECT_NE(object.find(verdict + "\"counted\":"), std::string::npos) << object;
        EXPECT_EQ(object.find("compressed_as") != std::string::npos, as != std::string::npos);
    }
}

}  // namespace
