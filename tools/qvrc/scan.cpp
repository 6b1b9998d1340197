/*
 * Turns command-line arguments into scan options, and one byte source into the text and exit code
 * of a scan. ScanSource first has the source identified into a Report, whose regions then tell the
 * entropy measurement what to count separately. Identity lines come first, then entropy, then
 * problems, which get only the lines still free. Each line leaves through OutputLine, which bounds
 * its length and ends it. An empty source or an incomplete entropy reading gives a single error
 * line in place of the rest.
 */
#include "scan.h"

#include <algorithm>
#include <cctype>

#include "entropy.h"
#include "formats.h"

namespace qvrc {

const char USAGE[] = "usage: qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]";

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// -name:yes or -name:no into `value`; false if `argument` is not that option.
bool ParseSwitch(const std::string& argument, const char* name, bool& value, bool& seen,
                 std::string& problem) {
    std::string lower = Lower(argument), prefix = std::string("-") + name + ":";
    if (lower.rfind(prefix, 0) != 0) return false;
    std::string setting = lower.substr(prefix.size());
    if (seen) problem = "option -" + std::string(name) + " given twice";
    else if (setting != "yes" && setting != "no") problem = "bad value in " + argument;
    seen = true;
    value = setting == "yes";
    return true;
}

constexpr int MIB_SHIFT = 20;

// How much of the file the figure stands for, unless it is all of it:
// " (sampled 256 of 65536 MiB)", " (read 300 of 900 MiB, time ran out)".
std::string CoverageNote(const EntropyResult& entropy, uint64_t size) {
    if (!entropy.sampled && !entropy.timedOut) return "";
    std::string note = entropy.sampled ? " (sampled " : " (read ";
    // The shift drops the fraction: 300.9 MiB reads as 300.
    note += std::to_string(entropy.whole.total >> MIB_SHIFT) + " of " +
            std::to_string(size >> MIB_SHIFT) + " MiB";
    return note + (entropy.timedOut ? ", time ran out)" : ")");
}

std::string EntropyLine(const EntropyResult& entropy, uint64_t size) {
    double bits = entropy.whole.BitsPerByte();
    return "entropy: " + FormatBits(bits) + " bits per byte" + CoverageNote(entropy, size) + ", " +
           EntropyVerdict(bits);
}

// A region that the budget cut short says so: ".rsrc 7.91 (partly read)".
std::string RegionFigure(const Region& region, const Histogram& counted) {
    // Nothing counted means there is no figure to show, and a number here would pass for a
    // measured one.
    if (counted.total == 0) return region.name + " unread";
    std::string figure = region.name + " " + FormatBits(counted.BitsPerByte());
    return counted.total < region.size ? figure + " (partly read)" : figure;
}

// Regions and their histograms are paired by index, so `entropy` must come from a measurement of
// this same list. The 20 taken off the limit covers the 17 characters of the label.
std::string RegionLine(const std::vector<Region>& regions, const EntropyResult& entropy) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < regions.size(); ++i)
        parts.push_back(RegionFigure(regions[i], entropy.regions[i]));
    return "section entropy: " + JoinLimited(parts, MAX_LINE_LENGTH - 20, ", ");
}

void AppendProblems(const std::vector<std::string>& problems, std::vector<std::string>& lines) {
    // The sizes are unsigned, so the comparison keeps a full list from wrapping round to a huge
    // room.
    size_t room = lines.size() < MAX_OUTPUT_LINES ? MAX_OUTPUT_LINES - lines.size() : 0;
    for (size_t i = 0; i < problems.size() && room > 0; ++i, --room) {
        // The last free line is given to a count if several problems remain. With room for 3 and 5
        // problems, two are shown and the third line counts 3 more; with exactly 3 problems, all
        // are shown.
        if (room == 1 && problems.size() - i > 1) {
            lines.push_back("problem: " + Plural(problems.size() - i, "more problem"));
            break;
        }
        lines.push_back("problem: " + problems[i]);
    }
}

}  // namespace

// `problem` must be empty on entry, since any text in it makes a good switch fail. A request other
// than Scan succeeds at once, without a FILE and with its other arguments unchecked here.
bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions& options,
                    std::string& problem) {
    options.request = AboutRequest(arguments);
    if (options.request != Request::Scan) return true;
    bool errorsSeen = false, entropySeen = false, fileSeen = false;
    for (const std::string& argument : arguments) {
        if (ParseSwitch(argument, "showerrors", options.showErrors, errorsSeen, problem) ||
            ParseSwitch(argument, "showentropy", options.showEntropy, entropySeen, problem)) {
            if (!problem.empty()) return false;
        } else if (!argument.empty() && argument[0] == '-') {
            problem = "unknown option " + argument;
            return false;
        } else if (fileSeen) {
            problem = "more than one FILE";
            return false;
        } else {
            options.file = argument;
            fileSeen = true;
        }
    }
    if (!fileSeen) problem = "no FILE given";
    return fileSeen;
}

std::string OutputLine(const std::string& line) {
    // The dots count towards the limit but the line ending does not. The cut is by bytes.
    std::string shown = line.size() > MAX_LINE_LENGTH ? line.substr(0, MAX_LINE_LENGTH - 3) + "..." : line;
    return shown + "\r\n";
}

ScanOutput ScanSource(ByteSource& source, const std::string& name, const ScanOptions& options) {
    if (source.Size() == 0)
        return {OutputLine("error: cannot scan (empty file): " + name), EXIT_FILE_ERROR};
    Reader reader(source);
    Report report;
    Identify(reader, report);

    std::vector<std::string> lines(report.identity.begin(),
                                   report.identity.begin() +
                                       std::min(report.identity.size(), MAX_IDENTITY_LINES));
    if (options.showEntropy) {
        EntropyResult entropy = MeasureEntropy(source, report.regions, options.entropyBudgetMs);
        // Identity lines already gathered are dropped here, so a read failure never looks like a
        // finished scan.
        if (!entropy.complete)
            return {OutputLine("error: cannot read: " + name), EXIT_FILE_ERROR};
        lines.push_back(EntropyLine(entropy, source.Size()));
        if (!report.regions.empty()) lines.push_back(RegionLine(report.regions, entropy));
    }
    if (options.showErrors) AppendProblems(report.problems, lines);

    ScanOutput output{"", EXIT_SCANNED};
    for (const std::string& line : lines) output.text += OutputLine(line);
    return output;
}

}  // namespace qvrc
