#include "rules/packing_verdict.h"

#include "fields/entropy_text.h"
#include "fields/text.h"

namespace qvrc {
namespace {

constexpr size_t FEW_IMPORTS = 6;  // a loader needs little more than these
constexpr size_t REASONS_LIMIT = 100;

std::string FunctionOf(const std::string& import) { return import.substr(import.find('!') + 1); }

// Imports that load libraries and resolve their functions, and little
// else: what a packer's stub needs to rebuild the real import table. No
// imports at all is no sign: EFI programs and many drivers have none.
bool OnlyALoader(const PackingEvidence& e) {
    if (!e.importsKnown || e.imports.empty() || e.imports.size() > FEW_IMPORTS) return false;
    bool loads = false, resolves = false;
    for (const std::string& import : e.imports) {
        std::string function = FunctionOf(import);
        loads |= function.rfind("LoadLibrary", 0) == 0;
        resolves |= function == "GetProcAddress";
    }
    return loads && resolves;
}

bool ImportsOnlyALoader(TextPolicy texts, const PackingEvidence& e, std::string& reason) {
    if (!OnlyALoader(e)) return false;
    std::vector<std::string> names;
    for (const std::string& import : e.imports) names.push_back(FunctionOf(import));
    reason = Plural(e.imports.size(), "import") + ": " + JoinLimited(texts, names, 60, ", ");
    return true;
}

bool EntryInLastSection(const PackingEvidence& e) {
    return e.entryInLastSection && e.sectionCount > 1;
}

std::string EntropyReason(const SectionEntropy& s) {
    return s.name + " entropy " + FormatBits(s.bits);
}

}  // namespace

void ReportPackingVerdict(const PackingEvidence& e, Report& report) {
    if (!e.judged) return;
    // The whole-file verdict's threshold, here on the unrounded figure.
    bool denseCode = e.codeEntropyKnown && e.code.bits >= PACKED_FROM;
    bool denseBody = e.codeEntropyKnown && e.densest.bits >= PACKED_FROM;
    std::vector<std::string> support;
    if (EntryInLastSection(e)) support.push_back("entry point in the last section");
    if (!e.writableExecutable.empty())
        support.push_back(
            e.writableExecutable.size() == 1
                ? "a writable and executable section (" + e.writableExecutable[0] + ")"
                : Plural(e.writableExecutable.size(), "writable and executable section"));
    std::string loader;
    bool loaderOnly = ImportsOnlyALoader(report.texts, e, loader);
    if (loaderOnly) support.push_back(loader);
    std::vector<std::string> reasons;
    if (denseCode && !support.empty())
        reasons.push_back(EntropyReason(e.code));
    else if (loaderOnly && denseBody)
        reasons.push_back(EntropyReason(e.densest));
    else
        return;
    reasons.insert(reasons.end(), support.begin(), support.end());
    report.Add(LineKind::Packed,
               "likely (" + JoinLimited(report.texts, reasons, REASONS_LIMIT, ", ") + ")");
}

bool VerdictPossible(const PackingEvidence& e) {
    return e.judged && (EntryInLastSection(e) || !e.writableExecutable.empty() || OnlyALoader(e));
}

}  // namespace qvrc
