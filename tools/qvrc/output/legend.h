// The legend of the lines, made from the table of line kinds: for --help,
// README.txt and the documents (README.md's short legend, docs/scanner.md).
#pragma once

#include <string>
#include <vector>

namespace qvrc {

// The legend as indented lines of at most MAX_LINE_LENGTH characters
// ("  built with:         the ..."), for --help and README.txt.
std::vector<std::string> LegendLines();
// The legend as a Markdown table, for the documents.
std::vector<std::string> LegendTable();

}  // namespace qvrc
