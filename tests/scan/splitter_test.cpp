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

// Splits a copy of the case's text and checks the lines, that every other
// entry was left alone, and that exactly the bytes that ended a line became
// NULs and the control bytes placeholders, all else unchanged.
void ExpectSplit(const SplitCase& c) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string buffer = c.text + '\0';
    char sentinel;
    ResultLines lines;
    for (char*& line : lines) line = &sentinel;

    int32_t count = SplitLines(buffer.data(), lines);
    ASSERT_EQ(count, static_cast<int32_t>(c.lines.size()));

    std::string expected = c.text + '\0';
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(lines[i]), c.lines[i]) << "line " << i;
        size_t start = lines[i] - buffer.data();
        expected.replace(start, c.lines[i].size(), c.lines[i]);
        size_t end = start + c.lines[i].size();
        if (end < c.text.size()) {
            EXPECT_TRUE(c.text[end] == '\r' || c.text[end] == '\n') << "line " << i;
            expected[end] = '\0';
        }
    }
    EXPECT_EQ(buffer, expected);
    for (int32_t i = count; i < MAX_RESULT_LINES; ++i)
        EXPECT_EQ(lines[i], &sentinel) << "entry " << i << " touched";
}

// Output that keeps to CR LF lines is split as it always was.
TEST(SplitLinesTest, CutsCrLfLinesInPlace) {
    const SplitCase cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"abc\r\ndef\r\n", {"abc", "def"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\nabc\r\n", {"", "abc"}},
        {Numbered(1, 12), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {Numbered(1, 10) + "rest\r", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const SplitCase& c : cases) ExpectSplit(c);
}

// No byte of what is shown is lost: every kind of line end ends a line, and
// the last line is shown without one.
TEST(SplitLinesTest, LoneCrLoneLfAndAnUnendedLastLineEachMakeALine) {
    const SplitCase cases[] = {
        {"abc\r", {"abc"}},
        {"abc\r\ndef", {"abc", "def"}},
        {"ab\rcd\r", {"ab", "cd"}},
        {"alpha\rbeta\rgamma\r", {"alpha", "beta", "gamma"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\n\nb\r", {"a", "", "b"}},
        {"\n", {""}},
        {"\r", {""}},
        {Numbered(1, 9) + "tenth", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "tenth"}},
        {Numbered(1, 10) + "eleventh", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const SplitCase& c : cases) ExpectSplit(c);
}

// A control byte would reach the host's list raw; bytes from 0x80 on are
// the host's ANSI text.
TEST(SplitLinesTest, ControlBytesBecomeThePlaceholderAndHighBytesStay) {
    const SplitCase cases[] = {
        {"a\x01"
         "b\x1b[31mc\x7f"
         "d\te",
         {"a?b?[31mc?d?e"}},
        {"\x80\xe9\xff\x95\x5c\r\n\x1f", {"\x80\xe9\xff\x95\x5c", "?"}},
        {"x\x0cy\x0bz\x08", {"x?y?z?"}},
    };
    for (const SplitCase& c : cases) ExpectSplit(c);
}

// The text ends at its first NUL; the lines before it, the last one
// included, are kept.
TEST(SplitLinesTest, NulEndsTheTextAndKeepsWhatCameBefore) {
    std::string buffer("one\r\ntwo\0three\r\n", 17);
    buffer += '\0';
    ResultLines lines;
    ASSERT_EQ(SplitLines(buffer.data(), lines), 2);
    EXPECT_STREQ(lines[0], "one");
    EXPECT_STREQ(lines[1], "two");
    EXPECT_EQ(buffer.substr(8), std::string("\0three\r\n\0", 10)) << "untouched behind it";
}

}  // namespace
