#include "output/legend.h"

#include <algorithm>

#include "report/line_kinds.h"

namespace qvrc {
namespace {

constexpr size_t LEGEND_NAME_WIDTH = 22;  // "  section entropy:" and its gap

std::string LegendName(const LineKindRow& row) {
    return *row.label ? std::string(row.label) + ":" : std::string(row.legend);
}

}  // namespace

std::vector<std::string> LegendLines() {
    std::vector<std::string> lines;
    for (const LineKindRow& row : LineKinds()) {
        std::string name = "  " + LegendName(row);
        name.resize(std::max(LEGEND_NAME_WIDTH, name.size() + 1), ' ');
        lines.push_back(name + row.meaning);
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

}  // namespace qvrc
