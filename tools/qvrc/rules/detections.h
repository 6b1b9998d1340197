// Packers, protectors, installers, self-extracting archives and bundlers,
// found by the rules and told as the report's lines.
#pragma once

#include <vector>

#include "report/report.h"
#include "rules/rules.h"

namespace qvrc {

// One line per kind of what the parsers proved (report.proven) and what the
// rules matched: "packer: UPX 3.96 (signature match)", "installer: NSIS
// 3.08", "archive: 7z, 1.2 MiB in the overlay at 0x2A000".
void ReportDetections(const std::vector<RuleMatch>& matches, uint64_t fileSize, Report& report);

// One problem line for the rules that matching had no time for, if any:
// "1234 rules not checked: matching stops after 1000 ms".
void ReportUnchecked(size_t unchecked, Report& report);

}  // namespace qvrc
