// The scan as a whole: bytes of no format, entropy, the order and limits of
// the output, the options (each family's formats: formats/FAMILY/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/scan.h"
#include "expect_lines.h"
#include "fields/entropy_text.h"
#include "measure/entropy.h"
#include "output/text_output.h"
#include "pe_file.h"
#include "scan_text.h"

namespace {

using fixtures::Bytes;

// The bytes come from laid_out.cpp: six that fit no format, and 4096 of 0xAA. The third fixture
// there, every-byte, serves the entropy test below.
TEST(ScannerTest, IdentifiesEveryFormatWithItsDetails) {
    expect::ExpectWholeOutputs(
        {
            {"core/unknown", "unknown binary data, 6 bytes\r\n"},
            {"core/uniform", "unknown binary data, 4096 bytes\r\n"},
        },
        true);
}

TEST(EntropyTest, KnownInputsAndTheVerdictsAtTheirThresholds) {
    // One value repeated carries no information, so the entropy is exactly 0.
    EXPECT_NE(Scan(LaidOut("core/uniform"), true, true)
                  .find("entropy: 0.00 bits per byte, not packed\r\n"),
              std::string::npos);
    // 16384 bytes hold each of the 256 values 64 times, an even spread that gives the maximum of 8
    // bits.
    EXPECT_NE(Scan(LaidOut("core/every-byte"), true, true)
                  .find("entropy: 8.00 bits per byte, packed or encrypted\r\n"),
              std::string::npos);
    struct Case {
        double bits;
        const char* verdict;
    };
    // The verdict must agree with the two decimals that are printed. 7.196 shows as 7.20 and
    // counts as 7.2, while 7.194 shows as 7.19 and falls into the band below; 6.794 shows as 6.79
    // and misses 6.8 in the same way.
    for (const Case& c :
         {Case{8.0, "packed or encrypted"}, Case{7.2, "packed or encrypted"},
          Case{7.196, "packed or encrypted"}, Case{7.194, "compressed"}, Case{6.8, "compressed"},
          Case{6.794, "not packed"}, Case{0, "not packed"}}) {
        SCOPED_TRACE(c.bits);
        // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(qvrc::EntropyVerdict(c.bits), c.verdict);
    }
    // In a format that compresses by nature, high entropy is the format's.
    for (const Case& c : {Case{8.0, "compressed, as JPEG data is"},
                          Case{6.8, "compressed, as JPEG data is"}, Case{6.794, "not packed"}}) {
        SCOPED_TRACE(c.bits);
        // Naming the format merges the two upper bands into one verdict, and below 6.8 the name
        // changes nothing.
        EXPECT_EQ(qvrc::EntropyVerdict(c.bits, "JPEG data"), c.verdict);
    }
    // An empty name stands for no such format, so the plain verdict comes back.
    EXPECT_EQ(qvrc::EntropyVerdict(7.5, ""), "packed or encrypted");
    qvrc::Histogram half;  // two values equally often: exactly one bit
    const uint8_t pair[4] = {0, 1, 0, 1};
    half.Add(pair, 4);
    // Each value has probability 2/4, and 2 * 0.5 * log2(2) = 1.
    EXPECT_DOUBLE_EQ(half.BitsPerByte(), 1.0);
}

// `head`, then zeros, and bytes of every value in the last READ_BLOCK: a
// file too large to hold, made up as it is read (from several threads).
class LargeSource : public qvrc::ByteSource {
public:
    LargeSource(Bytes head, uint64_t size) : head_(std::move(head)), size_(size) {}
    uint64_t Size() const override { return size_; }
    // Each byte is worked out from its offset alone and no member changes, so threads can read at
    // once and a repeated read gives the same bytes. A read across the end is cut short, and one
    // at or past the end returns 0.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        auto* bytes = static_cast<uint8_t*>(buffer);
        // The end is tested first because size_ - offset is unsigned and would wrap for an offset
        // past it.
        size_t n =
            offset >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
        for (size_t i = 0; i < n; ++i) {
            uint64_t at = offset + i;
            // The head wins where it overlaps the last block. size_ must be at least READ_BLOCK,
            // or the subtraction wraps and the tail reads as zeros.
            bytes[i] = at < head_.size()                ? head_[at]
                       : at >= size_ - qvrc::READ_BLOCK ? static_cast<uint8_t>(at)
                                                        : 0;
        }
        return n;
    }

private:
    Bytes head_;
    // 64 bits, since the size asked for below is 4 GiB, more than a 32-bit size_t can hold.
    uint64_t size_;
};

// Problem lines are switched off so that they cannot take room from the entropy lines under test.
// A budget of 0 counts as spent from the start.
std::string ScanEntropy(qvrc::ByteSource& source, uint32_t budgetMs = qvrc::ENTROPY_BUDGET_MS) {
    qvrc::ScanOptions options;
    options.showErrors = false;
    options.showEntropy = true;
    options.entropyBudgetMs = budgetMs;
    return qvrc::ScanSource(source, "file", options).text;
}

// A real program whose first section holds every byte value equally often
// and whose second holds zeros, its sections moved to `placed` (offset and
// size each) in a file of `fileSize` when given.
fixtures::PeFile PeWithSections(const std::vector<std::pair<uint32_t, uint32_t>>& placed = {},
                                size_t fileSize = 0) {
    fixtures::PeFile pe(BuiltFixture("pe/mingw32.exe"));
    // The file grows before the sections move, so that their new places lie inside it. Sections
    // beyond the end of `placed` stay where they were.
    if (fileSize) pe.Resize(fileSize);
    for (size_t i = 0; i < placed.size(); ++i)
        pe.PlaceSection(i, placed[i].first, placed[i].second);
    // The fill comes after the moves because it uses the sections' final offsets. It changes a
    // copy of the bytes, from which a new PeFile is then made.
    Bytes bytes = pe.bytes();
    for (uint32_t k = 0; k < pe.SectionRawSize(0); ++k)
        bytes[pe.SectionRawOffset(0) + k] = static_cast<uint8_t>(k);
    for (uint32_t k = 0; k < pe.SectionRawSize(1); ++k) bytes[pe.SectionRawOffset(1) + k] = 0;
    return fixtures::PeFile(bytes);
}

TEST(EntropyTest, AboveTheThresholdEvenlySpacedSamplesWithExactSections) {
    // Above WHOLE_COUNT_MAX a file is sampled instead of counted whole. Four times that limit is
    // the 4096 MiB in the note below, of which 256 MiB, one part in 16, are read.
    const uint64_t size = qvrc::WHOLE_COUNT_MAX * 4;
    fixtures::PeFile pe = PeWithSections();
    // Only a whole number of 0 to 255 runs gives every value the same count, and with it an exact
    // 8.00 for the first section.
    ASSERT_EQ(pe.SectionRawSize(0) % 256, 0u);
    LargeSource source(pe.bytes(), size);
    std::string text = ScanEntropy(source);
    const std::string note = " bits per byte (sampled 256 of 4096 MiB), not packed\r\n";
    size_t at = text.find("\r\nentropy: ");
    ASSERT_NE(at, std::string::npos) << text;
    // The line's start, with its CR LF, is 11 characters long and the number, such as 0.07, takes
    // 4. The number is cut off here so that only the note after it is compared.
    EXPECT_EQ(text.substr(at + 11, 4 + note.size()).substr(4), note) << text;
    // Nearly all of the file is zeros. The last block, 1 MiB of the 256 sampled, adds about 0.07
    // bits by itself, enough to show in two decimals.
    EXPECT_NE(text.substr(at + 11, 4), "0.00") << "the last block was not sampled";
    // Exact values show that the sections are counted in full even though the file is sampled. The
    // trailing comma leaves room for the program's other sections, which are not checked.
    EXPECT_NE(text.find("\r\nsection entropy: " + pe.SectionName(0) + " 8.00, " +
                        pe.SectionName(1) + " 0.00, "),
              std::string::npos)
        << text;
    // Neither the choice of samples nor the order in which threads finish may show in the output.
    EXPECT_EQ(ScanEntropy(source), text) << "the same file gives the same output";
}

TEST(EntropyTest, SpentBudgetStopsCountingAndTheLinesSaySo) {
    const size_t mib = qvrc::READ_BLOCK;
    // Each section meets the end of the first 1 MiB block differently: the first lies wholly
    // before it, the second has 0x200 bytes on either side, and the third starts a block later.
    // The first section's 0x400 bytes are four full runs of 256 values.
    fixtures::PeFile pe =
        PeWithSections({{0x400, 0x400}, {mib - 0x200, 0x400}, {2 * mib, 0x200}}, 3 * mib);
    qvrc::MemorySource source(pe.bytes());
    std::string text = ScanEntropy(source, 0);
    // Even with no time at all the first block is read, so there is a figure to print. The verdict
    // after the comma is left open.
    EXPECT_NE(text.find(" bits per byte (read 1 of 3 MiB, time ran out), "), std::string::npos)
        << text;
    // The half of the second section that was read still gives a value, marked as partial; the
    // third has no bytes counted and so gets no number.
    EXPECT_NE(
        text.find("\r\nsection entropy: " + pe.SectionName(0) + " 8.00, " + pe.SectionName(1) +
                  " 0.00 (partly read), " + pe.SectionName(2) + " unread"),
        std::string::npos)
        << text;
    EXPECT_EQ(ScanEntropy(source).find("time ran out"), std::string::npos) << "in time, all of it";
}

// Lines as `OutputText` prints them, without their CR LF ends.
std::vector<std::string> Printed(const qvrc::Report& report, bool entropy, bool showErrors) {
    // Nothing has been counted in this result, so it prints as 0.00, not packed. A null pointer
    // instead leaves the entropy line out.
    qvrc::EntropyResult measured;
    std::string text = qvrc::OutputText(report, entropy ? &measured : nullptr, showErrors);
    std::vector<std::string> lines;
    // Only text closed by CR LF becomes a line; anything after the last pair is dropped.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(OutputTest, LinesComeOrderedByKindStableWithinAKind) {
    using qvrc::LineKind;
    qvrc::Report report;
    report.Add(LineKind::Detail, "detail 1");
    report.Add(LineKind::Sections, ".text");
    report.Add(LineKind::Format, "format");
    report.Add(LineKind::Linked, "statically");
    report.Add(LineKind::BuiltWith, "GCC");
    report.Add(LineKind::Detail, "detail 2");
    report.Add(LineKind::Packer, "UPX");
    report.Add(LineKind::Overlay, "12 bytes");  // shares the sections' place: after them
    report.Add(LineKind::Protector, "X");       // shares the packer's place: after it
    // The lines were added out of order on purpose. Format and detail lines print without a label,
    // and the two details keep the order in which they were added.
    EXPECT_EQ(Printed(report, false, true),
              (std::vector<std::string>{"format", "built with: GCC", "packer: UPX", "protector: X",
                                        "linked: statically", "sections: .text",
                                        "overlay: 12 bytes", "detail 1", "detail 2"}));

    qvrc::Report few;  // a line of a middle kind between the format and a detail
    few.Add(LineKind::Format, "first");
    few.Add(LineKind::Hardening, "NX");
    few.Add(LineKind::Detail, "second");
    EXPECT_EQ(Printed(few, false, true),
              (std::vector<std::string>{"first", "hardening: NX", "second"}));
}

TEST(OutputTest, LaterKindsGiveWayToEntropyAndProblems) {
    using qvrc::LineKind;
    qvrc::Report report;
    // Numbered downwards, so the last detail printed tells how many fitted. The format is added
    // last and must still come first.
    for (const char* line : {"detail 9", "detail 8", "detail 7", "detail 6", "detail 5", "detail 4",
                             "detail 3", "detail 2", "detail 1"})
        report.Add(LineKind::Detail, line);
    for (const char* line : {"3", "2", "1"}) report.Add(LineKind::Sections, line);
    report.Add(LineKind::Format, "format");
    for (const char* problem : {"p1", "p2", "p3", "p4", "p5"}) report.Problem(problem);

    struct Case {
        bool entropy, showErrors;
        // How many lines of the report itself are left, before the entropy and problem lines in
        // `rest`.
        size_t reportLines;
        std::vector<std::string> rest;
    };
    // Every case fills ten lines. Alone, the report shows the format, three sections and six
    // details, 9 down to 4. Entropy costs it one detail and problems cost it three; with both, the
    // report keeps its seven lines and the problems shrink from three lines to two.
    const Case cases[] = {
        {false, false, 10, {}},
        {true, false, 9, {"entropy: 0.00 bits per byte, not packed"}},
        {false, true, 7, {"problem: p1", "problem: p2", "problem: 3 more problems"}},
        {true,
         true,
         7,
         {"entropy: 0.00 bits per byte, not packed", "problem: p1", "problem: 4 more problems"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entropy << c.showErrors);
        std::vector<std::string> lines = Printed(report, c.entropy, c.showErrors);
        // ASSERT, because the checks below index into the lines.
        ASSERT_EQ(lines.size(), c.reportLines + c.rest.size());
        EXPECT_EQ(lines[0], "format");
        EXPECT_EQ(lines[1], "sections: 3");  // stable: in the order added
        EXPECT_EQ(lines[c.reportLines - 1], c.reportLines == 10  ? "detail 4"
                                            : c.reportLines == 9 ? "detail 5"
                                                                 : "detail 7");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + c.reportLines, lines.end()), c.rest);
    }
}

// With room for one problem line only, more than one problem is counted
// there: "more" only when some were shown before it.
TEST(OutputTest, TheProblemCountSaysMoreOnlyAfterOneShown) {
    using qvrc::LineKind;
    qvrc::Report report;
    for (int i = 0; i < 9; ++i) report.Add(LineKind::Detail, "detail");
    report.regions = {{".text", 0, 1}};
    for (const char* problem : {"p1", "p2", "p3", "p4", "p5"}) report.Problem(problem);
    qvrc::EntropyResult measured;
    // One measured region to match the report's one, which brings in the section entropy line.
    // Entropy then takes two lines, one more than in the test above, and leaves a single line for
    // five problems.
    measured.regions.resize(1);
    std::string text = qvrc::OutputText(report, &measured, true);
    EXPECT_NE(text.find("\r\nsection entropy: "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nproblem: 5 problems\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("more problem"), std::string::npos) << text;
}

TEST(OptionsTest, AnyOrderEachAtMostOnce) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok, errors, entropy;
        const char* problem;
    };
    // The rows that succeed also fix the defaults, errors on and entropy off, and show that
    // options are read without regard to case. In the rows that fail, the two flags are only
    // filler.
    const Case cases[] = {
        {{"f"}, true, true, false, ""},
        {{"f", "-showerrors:no", "-showentropy:yes"}, true, false, true, ""},
        {{"-showentropy:yes", "-showerrors:no", "f"}, true, false, true, ""},
        {{"f", "-showerrors:yes", "-showerrors:no"},
         false,
         false,
         false,
         "option -showerrors given twice"},
        {{"f", "-showentropy:maybe"},
         false,
         false,
         false,
         "-showentropy takes yes or no, not \"maybe\""},
        {{"f", "-ShowErrors:No"}, true, false, false, ""},
        {{"f", "-showerrors"}, false, false, false, "-showerrors needs :yes or :no"},
        {{"f", "-verbose"}, false, false, false, "unknown option -verbose"},
        {{""}, false, false, false, "the FILE name is empty"},
        {{"f", "--help"}, false, false, false, "--help stands alone, without FILE or options"},
        {{"/?", "f"}, false, false, false, "/? stands alone, without FILE or options"},
        {{"-h", "-showerrors:no"}, false, false, false, "-h stands alone, without FILE or options"},
        {{"--version", "--help"},
         false,
         false,
         false,
         "--version stands alone, without FILE or options"},
        {{"-showerrors:no"}, false, false, false, "no FILE given"},
        {{}, false, false, false, "no FILE given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Fresh for each case, since parsing writes into it and an earlier file name or option
        // would carry over.
        qvrc::ScanOptions options;
        std::string problem;
        ASSERT_EQ(qvrc::ParseArguments(c.arguments, options, problem), c.ok);
        EXPECT_EQ(problem, c.problem);
        // After a refusal only the message counts; what the options then hold is not checked.
        if (!c.ok) continue;
        EXPECT_EQ(options.files, std::vector<std::string>{"f"});
        EXPECT_EQ(options.showErrors, c.errors);
        EXPECT_EQ(options.showEntropy, c.entropy);
    }
}

TEST(OptionsTest, HelpAndVersionAloneAreRequests) {
    struct Case {
        const char* argument;
        qvrc::Request request;
    };
    const Case cases[] = {
        {"--help", qvrc::Request::Help},       {"-h", qvrc::Request::Help},
        {"/?", qvrc::Request::Help},           {"-?", qvrc::Request::Help},
        {"--version", qvrc::Request::Version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        qvrc::ScanOptions options;
        std::string problem;
        ASSERT_TRUE(qvrc::ParseArguments({c.argument}, options, problem));
        EXPECT_EQ(options.request, c.request);
        EXPECT_EQ(problem, "");
    }
    // A name that only looks like a request is a file.
    for (const char* file : {"-help", "h", "?"}) {
        qvrc::ScanOptions options;
        std::string problem;
        // "-help" starts with a dash and is refused as an option, while "h" and "?" are taken as
        // files.
        EXPECT_EQ(qvrc::ParseArguments({file}, options, problem), file[0] != '-') << file;
    }
    // Where names start with a slash, /? is a path, and so is -? a file's name there.
    for (const char* file : {"/?", "-?"}) {
        qvrc::ScanOptions options;
        std::string problem;
        bool parsed = qvrc::ParseArguments({file}, options, problem, qvrc::POSIX_CONVENTIONS);
        EXPECT_EQ(options.request, qvrc::Request::Scan) << file;
        // Neither is a request under these conventions, but they part ways: "/?" parses as a path,
        // and "-?" is still refused for its dash.
        EXPECT_EQ(parsed, file[0] == '/') << file << ": " << problem;
    }
}

TEST(OptionsTest, SeveralFilesInTheLineMode) {
    qvrc::ScanOptions options;
    std::string problem;
    ASSERT_TRUE(qvrc::ParseArguments({"a", "-showentropy:yes", "b"}, options, problem)) << problem;
    EXPECT_EQ(options.files, (std::vector<std::string>{"a", "b"}));
    // The assignment empties the options and passes on the same object, so the files of the first
    // call do not mix into this one.
    EXPECT_FALSE(qvrc::ParseArguments({"a", "-"}, options = {}, problem));
    EXPECT_EQ(problem, "- (paths from standard input) is for --json only");
}

// An empty file is a file like any other, with no entropy to measure.
TEST(ScannerTest, AnEmptyFileIsScanned) {
    qvrc::MemorySource source(nullptr, 0);
    qvrc::ScanOptions options;
    options.showEntropy = true;
    qvrc::ScanResult output = qvrc::ScanSource(source, "x.bin", options);
    EXPECT_EQ(output.exitCode, qvrc::EXIT_SCANNED);
    // The whole output is compared, so this also shows that no entropy line appears although one
    // was asked for.
    EXPECT_EQ(output.text, "empty file\r\n");
}

}  // namespace
