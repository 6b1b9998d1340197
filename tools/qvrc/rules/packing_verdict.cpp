#include "rules/packing_verdict.h"

#include <cstdio>

namespace qvrc {
namespace {

constexpr size_t FEW_IMPORTS = 6;       // a loader needs little more than these
constexpr double PACKED_CODE_FROM = 7.2;  // as the whole-file verdict
constexpr size_t SIGNS_FOR_LIKELY = 2;
constexpr size_t REASONS_LIMIT = 100;

std::string FunctionOf(const std::string& import) {
    return import.substr(import.find('!') + 1);
}

bool ImportsOnlyALoader(const PackingEvidence& e, std::string& reason) {
    if (!e.importsKnown || e.imports.size() > FEW_IMPORTS) return false;
    if (e.imports.empty()) return reason = "no imports", true;
    bool loads = false, resolves = false;
    std::vector<std::string> names;
    for (const std::string& import : e.imports) {
        std::string function = FunctionOf(import);
        loads |= function.rfind("LoadLibrary", 0) == 0;
        resolves |= function == "GetProcAddress";
        names.push_back(function);
    }
    if (!loads || !resolves) return false;
    reason = Plural(e.imports.size(), "import") + ": " + JoinLimited(names, 60, ", ");
    return true;
}

}  // namespace

void ReportPackingVerdict(const PackingEvidence& e, Report& report) {
    std::vector<std::string> reasons;
    if (e.entryInLastSection && e.sectionCount > 1) reasons.push_back("entry point in the last section");
    if (!e.writableExecutable.empty())
        reasons.push_back(e.writableExecutable.size() == 1
                              ? "a writable and executable section (" + e.writableExecutable[0] + ")"
                              : Plural(e.writableExecutable.size(), "writable and executable section"));
    std::string loader;
    if (ImportsOnlyALoader(e, loader)) reasons.push_back(loader);
    if (e.codeEntropyKnown && e.codeEntropy >= PACKED_CODE_FROM) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.2f", e.codeEntropy);
        reasons.push_back(e.codeSection + " entropy " + figure);
    }
    if (reasons.size() < SIGNS_FOR_LIKELY) return;
    report.Add(LineKind::Packed, "likely (" + JoinLimited(reasons, REASONS_LIMIT, ", ") + ")");
}

}  // namespace qvrc
