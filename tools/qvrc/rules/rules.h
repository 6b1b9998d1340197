// Detections and simple formats as data: each signature is one rule (a row
// of text), built in or read from the user's rules file, parsed and matched
// the same way.
//
//   kind | name | where | pattern | version
//   packer | UPX | head:64K | "$Id: UPX " | +9:8
//   format | LZ4 compressed data (legacy format) | at:0 | 02 21 4C 18
//
// A row "and | where | pattern" after a rule adds a mark that must be
// there too: the rule matches only when every one of its marks does.
//
// A format row names the file when no recogniser with a stronger mark did;
// it looks only at the file itself (head, tail, at).
//
// A rule can never make the scanner read outside the file or work without
// bound: patterns are short, every place has a bounded window, the matcher
// reads each window once and searches it in one pass for all the rules that
// name it, and matching stops at its time budget.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

enum class RuleKind { Packer, Protector, Installer, Archive, Compiler, Format };

enum class PlaceKind {
    EntryPoint,       // ep[~span]: at the entry point
    Overlay,          // overlay[~span]: where the data behind the image starts
    Section,          // section:NAME[~span]: a section's raw data, by name
    Import,           // import:DLL or import:DLL!FUNCTION: present or not
    Resource,         // resource:TYPE[/NAME][~span]: a resource's data
    Head,             // head:SIZE: anywhere in the file's first SIZE bytes
    Tail,             // tail:SIZE: anywhere in the file's last SIZE bytes
    FileOffset,       // at:OFFSET[~span]: at a fixed offset of the file
    OverlayEnd,       // overlay-end~span: anywhere in the last bytes before the overlay's end
    VersionText,      // version:KEY[~span]: a version-resource string's text
    DotNetType,       // dotnet-type:NAMESPACE.NAME: a type the assembly defines, present or not
    DotNetAttribute,  // dotnet-attribute:NAME[~span]: an attribute applied, its text argument
    DotNetResource,   // dotnet-resource:PREFIX[~span]: an embedded resource's data, by name
};

// The user's rules file, beside the scanner's own program.
constexpr char USER_RULES_FILE[] = "qvrc.rules";

constexpr size_t RULE_PATTERN_MAX = 64;         // bytes of one pattern
constexpr uint64_t RULE_SPAN_MAX = 1ull << 20;  // bytes one rule may search
constexpr size_t RULE_NAME_MAX = 40;
constexpr size_t FORMAT_NAME_MAX = 80;  // a format row's name is its whole line
constexpr size_t RULE_LINE_MAX = 1024;  // longer lines are refused
// Matching stops here, well inside the time the module gives a scan; what
// it had no time for is said, not guessed.
constexpr uint32_t RULES_BUDGET_MS = 1000;

struct RulePlace {
    PlaceKind kind = PlaceKind::Head;
    std::string name;     // section, import or resource named
    uint64_t offset = 0;  // FileOffset
    uint64_t span = 0;    // bytes searched from the place's start; 0: anchored
};

struct Pattern {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> known;  // 0 where the byte is a wildcard (??)
    size_t size() const { return bytes.size(); }
};

// A number read as a version: its width and byte order.
enum class NumberType { U8, Le16, Be16, Le32, Be32 };

// Where the version starts relative to the match: a text of at most
// `length` characters, or numbers one after another, shown joined by dots
// ("+4:u8.u8" reads "1.2"); or the version resource's string `key`
// ("version:ProductVersion"); absent when all are empty.
struct VersionField {
    int64_t from = 0;
    uint32_t length = 0;
    std::vector<NumberType> numbers;
    std::string key;
};

struct Rule {
    RuleKind kind = RuleKind::Packer;
    std::string name;
    RulePlace place;
    Pattern pattern;
    VersionField version;
    std::string origin;  // "built-in" or the rules file's name
    size_t line = 0;     // in its origin, from 1
    // The marks of its "and" rows: each must match too (place and pattern
    // only; no version, no marks of their own).
    std::vector<Rule> conditions;
    bool peOnly = false;  // matched in PE images only (see BuiltinRules)
};

struct RuleSet {
    std::vector<Rule> rules;            // detections
    std::vector<Rule> formats;          // format rows
    std::vector<std::string> problems;  // one per malformed rule
};

// Parses rules one per line; '#' starts a comment line, blank lines are
// skipped. A malformed rule is left out with one problem naming it. The
// text is UTF-8, with or without a byte-order mark, or UTF-16 of either
// byte order after its mark; UTF-16 without one is refused with a problem.
RuleSet ParseRules(const std::string& bytes, const std::string& origin);

// Rows of text given one by one, as the built-in tables hold them.
template <size_t N>
RuleSet ParseRows(const char* const (&rows)[N], const std::string& origin) {
    std::string text;
    for (const char* row : rows) text += std::string(row) + "\n";
    return ParseRules(text, origin);
}

// The scanner's own rules, parsed once. Those whose mark (or an "and" mark)
// only a PE image's structure carries (a section by its name alone, the
// entry point's code, an import, a resource) are matched in PE images only,
// so that an ELF section named ".RLPack" is not RLPack's.
const RuleSet& BuiltinRules();

struct RuleMatch {
    const Rule* rule;
    uint64_t offset;      // file offset of the match (the place's, for imports)
    std::string version;  // empty when the rule reads none or found none
};

enum class RuleList { Detections, Formats };

// The detections (or the format rows) of `sets`, ready to match many files:
// grouped by the place each names, and each place's anchors linked for its
// one pass, once. The sets must outlive it; any number of threads may
// match with one at once.
class RuleMatcher {
public:
    using Sets = std::vector<const RuleSet*>;

    explicit RuleMatcher(const Sets& sets, RuleList list = RuleList::Detections);
    // The same, made when it first matches: `sets` says then which sets
    // (a scan that never needs them never parses or prepares them).
    RuleMatcher(std::function<Sets()> sets, RuleList list);
    ~RuleMatcher();
    RuleMatcher(const RuleMatcher&) = delete;
    RuleMatcher& operator=(const RuleMatcher&) = delete;

    // Every rule that matches, in the order of the sets and rules. Rules
    // not checked when the budget ran out are left out and counted in
    // `unchecked`.
    std::vector<RuleMatch> Match(Reader& file, const Places& places, size_t* unchecked = nullptr,
                                 uint32_t budgetMs = RULES_BUDGET_MS) const;
    // The first rule that matches the file itself, in the order of the sets
    // and rules (a format row's); false when none does.
    bool First(Reader& file, RuleMatch& match) const;

    struct Plan;

private:
    const Plan& Made() const;

    std::function<Sets()> sets_;
    RuleList list_;
    mutable std::once_flag made_;
    mutable std::unique_ptr<const Plan> plan_;
};

// Every rule of `sets` that matches, in the order of the sets and rules.
// Rules not checked when the budget ran out are left out and counted in
// `unchecked`.
std::vector<RuleMatch> MatchRules(Reader& file, const Places& places,
                                  const std::vector<const RuleSet*>& sets,
                                  size_t* unchecked = nullptr, uint32_t budgetMs = RULES_BUDGET_MS);

// The first format row of `sets` that matches the file, in the order of the
// sets and rows; false when none does.
bool MatchFormatRow(Reader& file, const std::vector<const RuleSet*>& sets, RuleMatch& match);

}  // namespace qvrc
