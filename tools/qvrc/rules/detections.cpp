// What the rules found, as the report's lines: one line per kind, each name
// once, with the version its first match gave.
#include "rules/detections.h"

#include <algorithm>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"

namespace qvrc {
namespace {

// Pairs a rule's kind with the report line its matches go to.
struct KindLine {
    RuleKind kind;
    LineKind line;
};

constexpr KindLine KIND_LINES[] = {
    {RuleKind::Compiler, LineKind::BuiltWith},  {RuleKind::Packer, LineKind::Packer},
    {RuleKind::Protector, LineKind::Protector}, {RuleKind::Installer, LineKind::Installer},
    {RuleKind::Archive, LineKind::Archive},
};
constexpr size_t NAMES_LIMIT = 100;

// "OLE compound file, 1.2 MiB in the overlay at 0x2A000": what a rule can
// tell of an archive is where its mark starts; the appended data's end
// bounds it.
std::string ArchiveText(const std::string& name, const RuleMatch& match, uint64_t dataEnd) {
    if (match.rule->place.kind == PlaceKind::Resource)
        return name + " archive in a resource at " + Hex(match.offset);
    uint64_t size = dataEnd > match.offset ? dataEnd - match.offset : 0;
    return name + ", " + SizeText(size) + " in the overlay at " + Hex(match.offset);
}

// The rule's name as the report shows its texts (the user's names are UTF-8).
std::string NameText(TextPolicy texts, const RuleMatch& match, uint64_t dataEnd) {
    std::string name = Utf8Text(texts, match.rule->name);
    if (match.rule->kind == RuleKind::Archive) return ArchiveText(name, match, dataEnd);
    return match.version.empty() ? name : name + " " + match.version;
}

// The first match of each name, preferring one that read a version.
std::vector<const RuleMatch*> FirstOfEachName(const std::vector<RuleMatch>& matches,
                                              RuleKind kind) {
    std::vector<const RuleMatch*> chosen;
    for (const RuleMatch& match : matches) {
        if (match.rule->kind != kind) continue;
        bool seen = false;
        for (const RuleMatch*& earlier : chosen) {
            if (earlier->rule->name != match.rule->name) continue;
            seen = true;
            if (earlier->version.empty() && !match.version.empty()) earlier = &match;
        }
        if (!seen) chosen.push_back(&match);
    }
    return chosen;
}

}  // namespace

void ReportDetections(const std::vector<RuleMatch>& matches, uint64_t fileSize, Report& report) {
    uint64_t dataEnd = report.places.overlayEnd ? report.places.overlayEnd : fileSize;
    for (const KindLine& kind : KIND_LINES) {
        std::vector<std::string> proven, provenNames, matched;
        for (const Proven& p : report.proven)
            if (p.kind == kind.line) proven.push_back(p.text), provenNames.push_back(p.name);
        for (const RuleMatch* match : FirstOfEachName(matches, kind.kind))
            if (std::find(provenNames.begin(), provenNames.end(), match->rule->name) ==
                provenNames.end())
                matched.push_back(NameText(report.texts, *match, dataEnd));
        if (proven.empty() && matched.empty()) continue;
        // What was proven first, then what only matched, said to be a match.
        std::string line = JoinLimited(report.texts, proven, NAMES_LIMIT, ", ");
        if (!matched.empty()) {
            const char* basis = kind.kind == RuleKind::Compiler ? "" : " (signature match)";
            line += (line.empty() ? "" : "; ") +
                    JoinLimited(report.texts, matched, NAMES_LIMIT, ", ") + basis;
        }
        report.Add(kind.line, line);
    }
}

void ReportUnchecked(size_t unchecked, Report& report) {
    if (unchecked == 0) return;
    report.Problem(Plural(unchecked, "rule") + " not checked: matching stops after " +
                   std::to_string(RULES_BUDGET_MS) + " ms");
}

}  // namespace qvrc
