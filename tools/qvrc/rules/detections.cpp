// What the rules found, as the report's lines: one line per kind, each name
// once, with the version its first match gave.
#include "rules/detections.h"

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"

namespace qvrc {
namespace {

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

// "7z self-extracting, 12.4 MiB in the overlay at 0x2A000"
std::string ArchiveText(const std::string& name, const RuleMatch& match, uint64_t fileSize) {
    if (match.rule->place.kind == PlaceKind::Resource)
        return name + " archive in a resource at " + Hex(match.offset);
    return name + " self-extracting, " + SizeText(fileSize - match.offset) + " in the overlay at " +
           Hex(match.offset);
}

// The rule's name as the report shows its texts (the user's names are UTF-8).
std::string NameText(TextPolicy texts, const RuleMatch& match, uint64_t fileSize) {
    std::string name = Utf8Text(texts, match.rule->name);
    if (match.rule->kind == RuleKind::Archive) return ArchiveText(name, match, fileSize);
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
    for (const KindLine& kind : KIND_LINES) {
        std::vector<std::string> names;
        for (const RuleMatch* match : FirstOfEachName(matches, kind.kind))
            names.push_back(NameText(report.texts, *match, fileSize));
        if (names.empty()) continue;
        const char* basis = kind.kind == RuleKind::Compiler ? "" : " (signature match)";
        report.Add(kind.line, JoinLimited(report.texts, names, NAMES_LIMIT, ", ") + basis);
    }
}

void ReportUnchecked(size_t unchecked, Report& report) {
    if (unchecked == 0) return;
    report.Problem(Plural(unchecked, "rule") + " not checked: matching stops after " +
                   std::to_string(RULES_BUDGET_MS) + " ms");
}

}  // namespace qvrc
