// The table of line kinds, and what is made from it: the output's labels,
// --help, and the legends of docs/scanner.md and the user's README.txt, which
// must hold the table's rendering word for word so that they cannot drift,
// and README.md's short legend, whose rows must be the table's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "built_fixtures.h"
#include "core/about.h"
#include "core/identify.h"
#include "file_bytes.h"
#include "formats/format_rows.h"
#include "output/legend.h"
#include "report/line_kinds.h"
#include "rules/detections.h"

namespace {

using qvrc::LineKind;
using testing::HasSubstr;

std::string SourceFile(const std::string& name) {
    return ReadFileText(std::string(QVR_SOURCE_DIR) + "/" + name);
}

std::string Joined(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

TEST(LineKindsTest, EveryKindHasOneRowInTheOrderOfItsPlace) {
    std::set<int> seen;
    int place = -1;
    for (const qvrc::LineKindRow& row : qvrc::LineKinds()) {
        EXPECT_TRUE(seen.insert(int(row.kind)).second) << int(row.kind);
        EXPECT_GE(row.place, place) << row.meaning;
        place = row.place;
        EXPECT_NE(*row.label == '\0', *row.legend == '\0')
            << "a label or a legend name: " << row.meaning;
        EXPECT_EQ(&qvrc::KindRow(row.kind), &row);
    }
    EXPECT_EQ(seen.size(), size_t(LineKind::Error) + 1);
}

TEST(LineKindsTest, GuessesSayTheyAreGuesses) {
    for (LineKind kind : {LineKind::Packer, LineKind::Protector, LineKind::Packed,
                          LineKind::Installer, LineKind::Archive, LineKind::Entropy})
        EXPECT_THAT(qvrc::KindRow(kind).meaning, HasSubstr("a guess")) << int(kind);
}

TEST(LineKindsTest, TheOutputPutsTheLabelsOn) {
    EXPECT_EQ(qvrc::Labelled(LineKind::BuiltWith, "GCC 12"), "built with: GCC 12");
    EXPECT_EQ(qvrc::Labelled(LineKind::SectionEntropy, ".text 6.01"),
              "section entropy: .text 6.01");
    EXPECT_EQ(qvrc::Labelled(LineKind::Format, "PNG image"), "PNG image");
    EXPECT_EQ(qvrc::LabelWidth(LineKind::Hardening), std::string("hardening: ").size());
    EXPECT_EQ(qvrc::LabelWidth(LineKind::Detail), 0u);
    // A list ends two short of the line, label and the value before it included.
    EXPECT_EQ(qvrc::ListRoom(qvrc::TextPolicy::Cut, LineKind::Linked, 10), 118u - 8 - 10);
    EXPECT_EQ(qvrc::ListRoom(qvrc::TextPolicy::Cut, LineKind::Linked, 200), 0u);
}

TEST(LineKindsTest, HelpListsEveryKindWithItsMeaning) {
    std::string help =
        qvrc::AboutText(qvrc::Request::Help, "1.2.3", "(c)", qvrc::WINDOWS_CONVENTIONS);
    EXPECT_THAT(help, HasSubstr(Joined(qvrc::LegendLines(), "\r\n")));
    for (const std::string& line : qvrc::LegendLines())
        EXPECT_LE(line.size(), qvrc::MAX_LINE_LENGTH) << line;
}

// The user's README.txt is read in an 80-column console: its legend too.
constexpr size_t README_WIDTH = 80;

TEST(LineKindsTest, ReadmesHoldTheLegendOfTheTable) {
    struct Case {
        const char* file;
        std::string legend;
    };
    const Case cases[] = {
        {"docs/scanner.md", Joined(qvrc::LegendTable(), "\n")},
        {"release/README.txt.in", Joined(qvrc::LegendLines(README_WIDTH), "\n")},
    };
    for (const Case& c : cases) {
        std::string text = SourceFile(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        EXPECT_NE(text.find(c.legend), std::string::npos)
            << c.file << " should hold, as one block:\n"
            << c.legend;
        EXPECT_THAT(text, testing::Not(HasSubstr("packer hint"))) << c.file;
    }
}

// The legend wrapped to a width keeps every word of the table's, in order.
TEST(LineKindsTest, AWrappedLegendIsTheTableInItsColumns) {
    std::vector<std::string> wrapped = qvrc::LegendLines(README_WIDTH);
    std::string words, table;
    for (const std::string& line : wrapped) {
        EXPECT_LE(line.size(), README_WIDTH) << line;
        words += " " + line;
    }
    for (const std::string& line : qvrc::LegendLines()) table += " " + line;
    auto squeezed = [](const std::string& text) {
        return std::regex_replace(text, std::regex(" +"), " ");
    };
    EXPECT_EQ(squeezed(words), squeezed(table));
    EXPECT_EQ(wrapped.front().find("  first line          the file's type"), 0u);
}

// The user's README.txt has no line wider than an 80-column console.
TEST(LineKindsTest, ReadmeTxtFitsAnEightyColumnConsole) {
    std::string text = SourceFile("release/README.txt.in");
    ASSERT_FALSE(text.empty());
    size_t number = 0;
    for (size_t start = 0; start < text.size(); ++number) {
        size_t end = std::min(text.find('\n', start), text.size());
        EXPECT_LE(end - start, README_WIDTH) << "line " << number + 1;
        start = end + 1;
    }
    EXPECT_THAT(text, testing::Not(HasSubstr("README of the source")));
}

// The README's legend is short: some of the table's rows, word for word and
// in the table's order, under the table's own heading.
TEST(LineKindsTest, ReadmeShortLegendIsRowsOfTheTable) {
    std::string text = SourceFile("README.md");
    ASSERT_FALSE(text.empty());
    EXPECT_THAT(text, testing::Not(HasSubstr("packer hint")));
    const std::vector<std::string> table = qvrc::LegendTable();
    std::string heading = table[0] + "\n" + table[1] + "\n";
    size_t at = text.find(heading);
    ASSERT_NE(at, std::string::npos) << "README.md should hold a legend under:\n" << heading;
    at += heading.size();
    size_t next = 2, rows = 0;  // the table's rows after its heading, in order
    while (at < text.size() && text[at] == '|') {
        size_t end = text.find('\n', at);
        std::string row = text.substr(at, end - at);
        auto found = std::find(table.begin() + next, table.end(), row);
        EXPECT_NE(found, table.end()) << "not a row of the table, or out of its order: " << row;
        if (found != table.end()) next = found - table.begin() + 1, ++rows;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_GE(rows, 5u) << "README.md's legend is too short to tell the main lines";
}

// The parsers and the rules hand over values: no line's value starts with
// a label of the table, its own or another's (a detail typed as "members: ").
TEST(LineKindsTest, ParsersHandOverValuesWithoutLabels) {
    std::vector<std::string> files = BuiltFixtureFiles();
    ASSERT_GE(files.size(), 50u) << "the build's fixtures";
    const qvrc::RuleMatcher rows({&qvrc::BuiltinFormatRows()}, qvrc::RuleList::Formats);
    for (const std::string& path : files) {
        fixtures::Bytes bytes = ReadFileBytes(path);
        if (bytes.empty()) continue;
        qvrc::MemorySource source(bytes);
        qvrc::Reader reader(source);
        qvrc::Report report;
        qvrc::Identify(reader, report, rows);
        qvrc::ReportDetections(qvrc::MatchRules(reader, report.places, {&qvrc::BuiltinRules()}),
                               source.Size(), report);
        for (const qvrc::Line& line : report.lines) {
            // A detail that starts with words and a colon is a kind the table lacks.
            if (line.kind == LineKind::Detail) {
                EXPECT_FALSE(std::regex_search(line.text, std::regex("^[a-z][a-z ]*: ")))
                    << path << ": " << line.text;
            }
            for (const qvrc::LineKindRow& row : qvrc::LineKinds()) {
                if (!*row.label) continue;
                EXPECT_NE(line.text.rfind(std::string(row.label) + ":", 0), 0u)
                    << path << ": " << line.text;
            }
        }
    }
}

}  // namespace
