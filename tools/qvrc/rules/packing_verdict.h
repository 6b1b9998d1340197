// A verdict on whether a program is packed, from what packing leaves in any
// packer's output, independent of the signatures: stated as likely, with
// its reasons, never as a certainty. It rests on compressed or encrypted
// bytes where the program runs or keeps its body; the other signs only
// support that, and what some programs lack by design (imports, in EFI
// programs and drivers) is no sign at all.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"

namespace qvrc {

struct SectionEntropy {
    std::string name;
    double bits = 0;
};

struct PackingEvidence {
    bool judged = true;  // false for EFI programs and drivers
    size_t sectionCount = 0;
    bool entryInLastSection = false;
    std::vector<std::string> writableExecutable;  // names of such sections
    bool importsKnown = false;                    // false for .NET and damaged tables
    std::vector<std::string> imports;             // "dll!function"
    bool codeEntropyKnown = false;
    SectionEntropy code;     // where the entry point lies
    SectionEntropy densest;  // the section of the highest entropy
};

// "packed: likely (.text entropy 7.91, entry point in the last section)"
// when the code that runs first is compressed-looking and another sign
// agrees, or the imports are only a loader's and some section is
// compressed-looking; nothing otherwise.
void ReportPackingVerdict(const PackingEvidence& evidence, Report& report);

// Whether the signs other than entropy (all but the two entropies filled
// in) leave a verdict possible: without one, the sections need not be
// measured.
bool VerdictPossible(const PackingEvidence& evidence);

}  // namespace qvrc
