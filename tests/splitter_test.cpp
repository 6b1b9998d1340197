/*
 * Checks that SplitLines cuts a text into lines inside the caller's buffer, by running a table of
 * texts against the lines expected from each. Every case is split in its own writable copy, then
 * the returned count, the line texts, the whole buffer byte for byte and the entries past the
 * count are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/splitter.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

std::string Numbered(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\r\n";
    return text;
}

TEST(SplitLinesTest, CutsAtCarriageReturnsInPlace) {
    const SplitCase cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"abc\r", {"abc"}},
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"abc\r\ndef", {"abc"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\nabc\r\n", {"", "abc"}},
        {"ab\rcd\r", {"ab", "d"}},
        {"a\nb\n", {"a\nb\n"}},
        {Numbered(1, 12), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {Numbered(1, 10) + "rest\r", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::string buffer = c.text + '\0';
        char sentinel;
        ResultLines lines;
        for (char*& line : lines) line = &sentinel;

        int32_t count = SplitLines(buffer.data(), lines);
        // A wrong count ends the whole test here, since the loop below could otherwise read
        // entries that were never set.
        ASSERT_EQ(count, static_cast<int32_t>(c.lines.size()));

        // The lines, and exactly the CRs that ended them turned into NULs.
        std::string expected = c.text + '\0';
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::string(lines[i]), c.lines[i]) << "line " << i;
            // For "abc\r\ndef\r\n" the second line starts at offset 5 and is 3 long, so end is 8,
            // its CR; the LF behind it must stay as it was.
            size_t end = (lines[i] - buffer.data()) + c.lines[i].size();
            if (end < c.text.size()) {
                EXPECT_EQ(c.text[end], '\r');
                expected[end] = '\0';
            }
        }
        EXPECT_EQ(buffer, expected);
        for (int32_t i = count; i < MAX_RESULT_LINES; ++i)
            EXPECT_EQ(lines[i], &sentinel) << "entry " << i << " touched";
    }
}

}  // namespace
