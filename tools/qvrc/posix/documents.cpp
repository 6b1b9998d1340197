// qvrc_documents: the Linux program's README and manual page, made from
// their templates at build time, so that what they say of the lines is the
// table of line kinds itself, as --help says it, and cannot drift from it.
// A line of a template that is one of the marks below becomes:
//   %LEGEND%       the legend, 80 columns wide, as README files are read
//   %LEGEND_ROFF%  the legend as tagged paragraphs of the manual page
//   %USAGE%        the ways to call qvrc, as its bad use answers them
//
//   qvrc_documents TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/about.h"
#include "output/legend.h"

namespace {

constexpr size_t README_WIDTH = 80;

// What a mark stands for; false when `line` is no mark.
bool Expanded(const std::string& line, std::vector<std::string>& lines) {
    if (line == "%LEGEND%")
        lines = qvrc::LegendLines(README_WIDTH);
    else if (line == "%LEGEND_ROFF%")
        lines = qvrc::LegendRoff();
    else if (line == "%USAGE%")
        lines = qvrc::UsageLines(qvrc::POSIX_CONVENTIONS);
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvrc_documents TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "qvrc_documents: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> lines;
        if (!Expanded(line, lines)) lines = {line};
        for (const std::string& each : lines) out << each << "\n";
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::cerr << "qvrc_documents: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
