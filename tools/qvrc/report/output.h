// Every line the scanner prints is composed here, from the parsers' report
// and the entropy measured: the lines' wording for entropy and problems,
// their order, their room and their length. Parsers and counting code know
// nothing of lines. The JSON form (json_output.h) takes the same ordered
// lines and entropy lines from here, uncut.
#pragma once

#include <string>
#include <vector>

#include "measure/entropy.h"
#include "report/report.h"

namespace qvrc {

constexpr size_t MAX_OUTPUT_LINES = 10;  // the host shows no more
// The entropy and problem lines, when shown, keep this many lines from the
// report's lines; the report's lines take whatever room they leave.
constexpr size_t RESERVED_LINES = 3;

// Verdict thresholds, on the value as printed (two decimals).
constexpr double PACKED_FROM = 7.20;
constexpr double COMPRESSED_FROM = 6.80;

// "packed or encrypted", "compressed" or "not packed".
const char* EntropyVerdict(double bitsPerByte);
// The verdict in the file's context: "compressed, as JPEG data is" for
// a format that compresses by nature (`compressedAs`), from 6.80 on.
std::string EntropyVerdict(double bitsPerByte, const std::string& compressedAs);
// Two decimals, as shown.
std::string FormatBits(double bitsPerByte);

// The report's lines, the digest's among them, ordered by their kinds'
// places (stable within a place), none left out; values without labels.
std::vector<Line> OrderedLines(const Report& report);
// The entropy line's value and, when the report has regions, the section
// entropy line's.
std::vector<Line> EntropyLines(const Report& report, const EntropyResult& entropy);

// One line with CR LF, cut to MAX_LINE_LENGTH.
std::string OutputLine(const std::string& line);

// The whole output as CR LF lines: the report's lines ordered by kind
// (stable within a kind), the entropy lines when `entropy` is given, the
// problems when `showErrors`; at most MAX_OUTPUT_LINES.
std::string OutputText(const Report& report, const EntropyResult* entropy, bool showErrors);

}  // namespace qvrc
