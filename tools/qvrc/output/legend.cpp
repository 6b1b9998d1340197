#include "output/legend.h"

#include <algorithm>

namespace qvrc {
namespace {

constexpr size_t LEGEND_NAME_WIDTH = 22;  // "  section entropy:" and its gap

std::string LegendName(const LineKindRow& row) {
    return *row.label ? std::string(row.label) + ":" : std::string(row.legend);
}

// `text` after `start`, in lines of at most `width`, broken at blanks; the
// lines after the first start with LEGEND_NAME_WIDTH blanks. A name too
// long for its column, where the text does not fit beside it, stands on a
// line of its own.
void Wrapped(std::string start, const std::string& text, size_t width,
             std::vector<std::string>& lines) {
    if (start.size() > LEGEND_NAME_WIDTH && start.size() + text.size() > width) {
        lines.push_back(start.substr(0, start.find_last_not_of(' ') + 1));
        start.assign(LEGEND_NAME_WIDTH, ' ');
    }
    size_t at = 0;
    while (start.size() + text.size() - at > width) {
        size_t room = width > start.size() ? width - start.size() : 0;
        size_t cut = text.rfind(' ', at + room);
        if (cut == std::string::npos || cut <= at) break;  // a word longer than the line
        lines.push_back(start + text.substr(at, cut - at));
        start.assign(LEGEND_NAME_WIDTH, ' ');
        at = cut + 1;
    }
    lines.push_back(start + text.substr(at));
}

// Roff text: a backslash escaped, and no line taken for a request.
std::string RoffText(const std::string& text) {
    std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
    for (char c : text) out += c == '\\' ? std::string("\\e") : std::string(1, c);
    return out;
}

}  // namespace

std::vector<std::string> LegendLines(size_t width) {
    std::vector<std::string> lines;
    for (const LineKindRow& row : LineKinds()) {
        std::string name = "  " + LegendName(row);
        name.resize(std::max(LEGEND_NAME_WIDTH, name.size() + 1), ' ');
        Wrapped(name, row.meaning, width, lines);
    }
    return lines;
}

std::vector<std::string> LegendTable() {
    std::vector<std::string> lines = {"| Line | What it means |", "|---|---|"};
    for (const LineKindRow& row : LineKinds()) {
        std::string name = *row.label ? "`" + LegendName(row) + "`" : "(" + LegendName(row) + ")";
        lines.push_back("| " + name + " | " + row.meaning + " |");
    }
    return lines;
}

std::vector<std::string> LegendRoff() {
    std::vector<std::string> lines;
    for (const LineKindRow& row : LineKinds()) {
        lines.push_back(".TP");
        lines.push_back((*row.label ? ".B " : ".I ") + RoffText(LegendName(row)));
        lines.push_back(RoffText(row.meaning));
    }
    return lines;
}

}  // namespace qvrc
