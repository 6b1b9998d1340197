// The recogniser list's order, and simple formats as rows: built in, or
// taught by the user's rules file, matched by the rules' engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/recognisers.h"
#include "fixtures.h"
#include "formats/format_rows.h"
#include "rules/rules.h"
#include "scan_text.h"

namespace {

using fixtures::Bytes;
using testing::HasSubstr;
using testing::StartsWith;

TEST(RecognisersTest, MarksComeBeforeGuessesAndTextIsLast) {
    ASSERT_GT(qvrc::RECOGNISER_COUNT, 1u);
    std::set<std::string> names;
    bool guessing = false;
    for (size_t i = 0; i < qvrc::RECOGNISER_COUNT; ++i) {
        const qvrc::Recogniser& r = qvrc::RECOGNISERS[i];
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(names.insert(r.name).second) << "named twice";
        if (r.strength == qvrc::Strength::Guess) guessing = true;
        else EXPECT_FALSE(guessing) << "a strong mark after a guess is never tried before it";
    }
    EXPECT_EQ(std::string(qvrc::RECOGNISERS[qvrc::RECOGNISER_COUNT - 1].name), "text");
}

TEST(RecognisersTest, EveryBuiltInFormatRowParses) {
    const qvrc::RuleSet& rows = qvrc::BuiltinFormatRows();
    EXPECT_EQ(rows.problems, std::vector<std::string>{});
    EXPECT_TRUE(rows.rules.empty()) << "a detection among the format rows";
    EXPECT_FALSE(rows.formats.empty());
}

// Bytes laid out here: a made-up magic at 0, then binary filler.
Bytes Sample(const std::string& head) {
    Bytes bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 0x80);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

struct RowCase {
    const char* rows;     // the user's rules file
    std::string head;     // the file's first bytes
    const char* first;    // the first line the scan starts with
};

TEST(RecognisersTest, UserFormatRowsNameWhatNothingStrongerNamed) {
    const RowCase cases[] = {
        {"format | Example data | at:0 | \"QVRX\"\n", "QVRX", "Example data\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +6:8\n", "QVRX v2.10", "Example data, version 2.10\r\n"},
        {"format | Example data | head:64 | \"QVRX\"\n", "....QVRX", "Example data\r\n"},
        // Numbers as the version: a byte each, or 16-bit words either way round.
        {"format | Example data | at:0 | \"QVRX\" | +4:u8.u8\n", "QVRX\x02\x0A", "Example data, version 2.10\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +4:le16.be16\n", std::string("QVRX\x03\x00\x00\x01", 8),
         "Example data, version 3.1\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +254:le32\n", "QVRX", "Example data\r\n"},  // past the end
        {"format | Example data | tail:16 | \"QVRX\"\n", "QVRX", "unknown binary data"},
        // The first row that matches wins.
        {"format | First | at:0 | \"QV\"\nformat | Second | at:0 | \"QVRX\"\n", "QVRX", "First\r\n"},
        // A strong mark outranks a row: the file stays a PDF.
        {"format | Not PDF | at:0 | \"%PDF-\"\n", "%PDF-1.7", "PDF document, version 1.7\r\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.rows);
        qvrc::ScanOptions options;
        options.userRules = c.rows;
        EXPECT_THAT(Scan(Sample(c.head), options), StartsWith(c.first));
    }
}

TEST(RecognisersTest, AFormatRowLooksAtTheFileOnly) {
    qvrc::RuleSet set = qvrc::ParseRules("format | Code | ep | 60\nformat | Where | section:.x |\n",
                                         "qvrc.rules");
    EXPECT_TRUE(set.formats.empty());
    ASSERT_EQ(set.problems.size(), 2u);
    EXPECT_THAT(set.problems[0], HasSubstr("rule \"Code\" (qvrc.rules line 1) skipped: a format row "
                                           "looks at the file only"));
    // And a detection rule never names a format.
    qvrc::ScanOptions options;
    options.userRules = "packer | Example | head:64 | \"QVRX\"\n";
    EXPECT_THAT(Scan(Sample("QVRX"), options), StartsWith("unknown binary data, 256 bytes\r\n"));
}

}  // namespace
