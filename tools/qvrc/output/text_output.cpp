/*
 * Turns a report and an optional entropy measurement into the text to print. OutputText settles
 * how many report lines fit, takes them from OrderedLines, then adds the entropy lines and, last,
 * the problems in the room that remains. OrderedLines and EntropyLines give values without labels;
 * those are joined on while the output is put together, and OutputLine cuts the labelled line.
 */
#include "output/text_output.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "fields/entropy_text.h"
#include "fields/text.h"
#include "output/holds_text.h"

namespace qvrc {
namespace {

constexpr int MIB_SHIFT = 20;

// How much of the file the figure stands for, unless it is all of it:
// " (sampled 256 of 65536 MiB)", " (read 300 of 900 MiB, time ran out)".
std::string CoverageNote(const EntropyResult& entropy) {
    if (!entropy.sampled && !entropy.timedOut) return "";
    // Both flags can be set, giving " (sampled 100 of 65536 MiB, time ran out)". The shifts round
    // down, so less than 1 MiB read shows as 0.
    std::string note = entropy.sampled ? " (sampled " : " (read ";
    note += std::to_string(entropy.whole.total >> MIB_SHIFT) + " of " +
            std::to_string(entropy.sourceSize >> MIB_SHIFT) + " MiB";
    return note + (entropy.timedOut ? ", time ran out)" : ")");
}

std::string EntropyLine(const EntropyResult& entropy, const std::string& compressedAs) {
    double bits = entropy.whole.BitsPerByte();
    return FormatBits(bits) + " bits per byte" + CoverageNote(entropy) + ", " +
           EntropyVerdict(bits, compressedAs);
}

// A region that the budget cut short says so: ".rsrc 7.91 (partly read)".
std::string RegionFigure(const Region& region, const Histogram& counted) {
    if (counted.total == 0) return region.name + " unread";
    std::string figure = region.name + " " + FormatBits(counted.BitsPerByte());
    return counted.total < region.size ? figure + " (partly read)" : figure;
}

std::string RegionLine(TextPolicy texts, const std::vector<Region>& regions,
                       const EntropyResult& entropy) {
    std::vector<std::string> parts;
    // The histograms are matched to the regions by index alone, so the entropy must hold one for
    // each region, in the report's order.
    for (size_t i = 0; i < regions.size(); ++i)
        parts.push_back(RegionFigure(regions[i], entropy.regions[i]));
    return JoinLimited(texts, parts, ListRoom(texts, LineKind::SectionEntropy), ", ");
}

// Indexed by the outcome's value, so the order must follow DigestOutcome. The assertion below
// notices a changed count, not two entries swapped.
const char* const DIGEST_VERDICTS[] = {
    "digest matches",                          // DigestOutcome::Matches
    "digest does not match",                   // DoesNotMatch
    "digest not checked (time ran out)",       // TimeRanOut
    "digest not checked (file too large)",     // FileTooLarge
    "digest not checked",                      // Unread
    "digest not checked (no hash functions)",  // NoHashFunctions
};
static_assert(std::size(DIGEST_VERDICTS) == size_t(DigestOutcome::NoHashFunctions) + 1);

std::string DigestLine(TextPolicy texts, const DigestCheck& check) {
    std::string tail = std::string(", ") + DIGEST_VERDICTS[size_t(check.outcome)] + check.lineEnd;
    return SignerLine(texts, check.lineStart, check.signer, check.issuer, tail,
                      MAX_LINE_LENGTH - LabelWidth(LineKind::Signature));
}

// The report's lines by kind, as many as `room` allows.
std::vector<std::string> ReportLines(const Report& report, size_t room) {
    std::vector<Line> ordered = OrderedLines(report);
    std::vector<std::string> lines;
    // Lines past the room are dropped from the end, so the kinds with the highest places go first.
    for (size_t i = 0; i < ordered.size() && i < room; ++i)
        lines.push_back(Labelled(ordered[i].kind, ordered[i].text));
    return lines;
}

void AppendProblems(const std::vector<std::string>& problems, std::vector<std::string>& lines) {
    size_t room = lines.size() < MAX_OUTPUT_LINES ? MAX_OUTPUT_LINES - lines.size() : 0;
    for (size_t i = 0; i < problems.size() && room > 0; ++i, --room) {
        // With five problems and four lines left, three are shown and the last line counts the
        // other two; with one line left, it counts all five. A single remaining problem is printed
        // itself.
        if (room == 1 && problems.size() - i > 1) {  // "more" only after one shown
            const char* noun = i ? "more problem" : "problem";
            lines.push_back(Labelled(LineKind::Problem, Plural(problems.size() - i, noun)));
            break;
        }
        lines.push_back(Labelled(LineKind::Problem, problems[i]));
    }
}

}  // namespace

std::vector<Line> EntropyLines(const Report& report, const EntropyResult& entropy) {
    std::vector<Line> lines = {{LineKind::Entropy, EntropyLine(entropy, report.compressedAs)}};
    if (!report.regions.empty())
        lines.push_back(
            {LineKind::SectionEntropy, RegionLine(report.texts, report.regions, entropy)});
    return lines;
}

std::vector<Line> OrderedLines(const Report& report) {
    std::vector<Line> ordered = report.lines;
    if (report.digest)
        ordered.push_back({LineKind::Signature, DigestLine(report.texts, *report.digest)});
    if (report.holds && !report.holds->objects.empty())
        ordered.push_back({LineKind::Holds, HoldsLine(report.texts, *report.holds)});
    // The lines added above follow the parsers' lines of the same place, because a stable sort
    // keeps equal places in the order they came.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Line& a, const Line& b) {
        return KindRow(a.kind).place < KindRow(b.kind).place;
    });
    return ordered;
}

std::string OutputLine(const std::string& line) {
    // The limit leaves out CR LF. A line one byte too long loses its last four bytes and gains
    // three dots, ending exactly at the limit.
    std::string shown =
        line.size() > MAX_LINE_LENGTH ? line.substr(0, MAX_LINE_LENGTH - 3) + "..." : line;
    return shown + "\r\n";
}

std::string OutputText(const Report& report, const EntropyResult* entropy, bool showErrors) {
    std::vector<Line> entropyLines;
    if (entropy) entropyLines = EntropyLines(report, *entropy);
    // Two entropy lines and five problems want seven lines but reserve three, so the report may
    // fill seven of the ten. One wanted line reserves one and leaves nine. There are at most two
    // entropy lines, so they fit the reserve and only the problems need shortening.
    size_t wanted = entropyLines.size() + (showErrors ? report.problems.size() : 0);
    std::vector<std::string> lines =
        ReportLines(report, MAX_OUTPUT_LINES - std::min(wanted, RESERVED_LINES));
    for (const Line& line : entropyLines) lines.push_back(Labelled(line.kind, line.text));
    if (showErrors) AppendProblems(report.problems, lines);

    std::string text;
    for (const std::string& line : lines) text += OutputLine(line);
    return text;
}

}  // namespace qvrc
