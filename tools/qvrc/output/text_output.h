// Every line the scanner prints is composed here, from the parsers' report
// and the entropy measured: the labels and order that the table of line
// kinds gives, the wording for entropy and problems, their room and their
// length. Parsers hand over values; counting code knows nothing of lines.
// The JSON form (json_output.h) takes the same ordered lines and entropy
// lines from here, uncut.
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
