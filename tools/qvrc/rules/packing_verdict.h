// A verdict on whether a program is packed, from what packing leaves in any
// packer's output, independent of the signatures: stated as likely, with
// its reasons, never as a certainty.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"

namespace qvrc {

struct PackingEvidence {
    size_t sectionCount = 0;
    bool entryInLastSection = false;
    std::vector<std::string> writableExecutable;  // names of such sections
    bool importsKnown = false;                    // false for .NET and damaged tables
    std::vector<std::string> imports;             // "dll!function"
    bool codeEntropyKnown = false;
    std::string codeSection;                      // where the entry point lies
    double codeEntropy = 0;
};

// "packed: likely (entry point in the last section, ...)" when at least two
// independent signs are there; nothing otherwise.
void ReportPackingVerdict(const PackingEvidence& evidence, Report& report);

}  // namespace qvrc
