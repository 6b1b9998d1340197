// The legend of the lines, made from the table of line kinds: for --help,
// the READMEs, the manual page and the documents (README.md's short legend,
// docs/scanner.md).
#pragma once

#include <string>
#include <vector>

#include "report/line_kinds.h"

namespace qvrc {

// The legend as indented lines of at most `width` characters ("  built
// with:         the ..."), a meaning that does not fit wrapped under its
// start: for --help (MAX_LINE_LENGTH) and the READMEs (80 columns).
std::vector<std::string> LegendLines(size_t width = MAX_LINE_LENGTH);
// The legend as a Markdown table, for the documents.
std::vector<std::string> LegendTable();
// The legend as tagged paragraphs of a manual page (roff's man macros).
std::vector<std::string> LegendRoff();

}  // namespace qvrc
