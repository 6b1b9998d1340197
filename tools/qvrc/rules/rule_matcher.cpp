// Matches rules against the places a format parser found. Each place's
// window is read once, as long as the longest rule that names it needs, and
// searched once for all the rules that name it: each rule's longest run of
// known bytes is its anchor, every anchor of the place is found in one pass,
// and the rest of a rule is compared only where its anchor lies. Matching
// keeps to a time budget; the rules it had no time for are counted.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "fields/text.h"
#include "read/multi_search.h"
#include "rules/rules.h"

namespace qvrc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t CHECKS_PER_CLOCK = 4096;  // comparisons between looks at the clock

struct Window {
    uint64_t start = 0;
    uint64_t limit = 0;  // most bytes the place has (a section's or resource's size)
};

using PlaceKey = std::tuple<int, std::string, uint64_t>;

// Rules of the same place share its window.
PlaceKey KeyOf(const RulePlace& place) {
    return {static_cast<int>(place.kind), place.name, place.offset};
}

// The windows a rule's place stands for: none when the file has no such place.
std::vector<Window> WindowsOf(const RulePlace& place, const Places& places, uint64_t fileSize) {
    std::vector<Window> windows;
    switch (place.kind) {
        case PlaceKind::EntryPoint:
            if (places.hasEntryPoint) windows.push_back({places.entryPoint, fileSize});
            break;
        case PlaceKind::Overlay:
            if (places.hasOverlay) windows.push_back({places.overlay, fileSize});
            break;
        case PlaceKind::Head:
            windows.push_back({0, fileSize});
            break;
        case PlaceKind::Tail:
            windows.push_back({fileSize > place.span ? fileSize - place.span : 0, fileSize});
            break;
        case PlaceKind::FileOffset:
            windows.push_back({place.offset, fileSize});
            break;
        case PlaceKind::Section:
            for (const Region& section : places.sections)
                if (section.name == place.name) {
                    windows.push_back({section.offset, section.size});
                    break;
                }
            break;
        case PlaceKind::Resource: {
            std::string wanted = Lower(place.name);
            for (const Region& resource : places.resources) {
                std::string name = Lower(resource.name);
                if (name == wanted || name.rfind(wanted + "/", 0) == 0)
                    windows.push_back({resource.offset, resource.size});
            }
            break;
        }
        case PlaceKind::Import:
            break;
    }
    return windows;
}

// Bytes a rule looks at from its place's start: its whole search span, or
// just its pattern when it is anchored.
uint64_t Reach(const Rule& rule) { return rule.place.span ? rule.place.span : rule.pattern.size(); }

bool ImportPresent(const std::string& wanted, const Places& places) {
    bool wholeDll = wanted.find('!') == std::string::npos;
    for (const std::string& import : places.imports) {
        std::string name = Lower(import);
        if (wholeDll ? name.rfind(wanted + "!", 0) == 0 : name == wanted) return true;
    }
    return false;
}

bool MatchesAt(const Pattern& pattern, const uint8_t* bytes) {
    for (size_t k = 0; k < pattern.size(); ++k)
        if (pattern.known[k] && bytes[k] != pattern.bytes[k]) return false;
    return true;
}

// A pattern's longest run of known bytes; of runs as long, the one with
// the fewest zero and 0xFF bytes, which fill most of a program and would
// make a candidate of nearly every place.
struct Anchor {
    size_t from = 0, size = 0, common = 0;

    bool BetterThan(const Anchor& other) const {
        return size != other.size ? size > other.size : common < other.common;
    }
};

Anchor AnchorOf(const Pattern& pattern) {
    Anchor best, run;
    for (size_t k = 0; k < pattern.size(); ++k) {
        if (!pattern.known[k]) {
            run = {k + 1, 0, 0};
            continue;
        }
        ++run.size;
        run.common += pattern.bytes[k] == 0x00 || pattern.bytes[k] == 0xFF;
        if (run.BetterThan(best)) best = run;
    }
    return best;
}

bool IsVersionCharacter(uint8_t c) { return std::isalnum(c) || c == '.'; }

// Numbers one after another, joined by dots; none past the file's end.
std::string ReadNumbers(Reader& file, uint64_t start, const std::vector<NumberType>& numbers) {
    std::string text;
    for (NumberType type : numbers) {
        bool big = type == NumberType::Be16 || type == NumberType::Be32;
        uint64_t width = type == NumberType::U8                                 ? 1
                         : type == NumberType::Le16 || type == NumberType::Be16 ? 2
                                                                                : 4;
        if (!file.Has(start, width)) return "";
        uint64_t value = width == 1   ? file.U8(start)
                         : width == 2 ? file.U16(start, big)
                                      : file.U32(start, big);
        text += (text.empty() ? "" : ".") + std::to_string(value);
        start += width;
    }
    return text;
}

std::string ReadVersion(Reader& file, uint64_t match, const VersionField& field) {
    if (field.length == 0 && field.numbers.empty()) return "";
    int64_t start = static_cast<int64_t>(match) + field.from;
    if (start < 0) return "";
    if (!field.numbers.empty())
        return ReadNumbers(file, static_cast<uint64_t>(start), field.numbers);
    std::vector<uint8_t> bytes = file.Block(static_cast<uint64_t>(start), field.length);
    std::string version;
    for (uint8_t c : bytes) {
        if (!IsVersionCharacter(c)) break;
        version += static_cast<char>(c);
    }
    // A version starts with a digit: other bytes where one was looked for
    // (a checksum beside a magic, say) are no version at all.
    return !version.empty() && std::isdigit(static_cast<unsigned char>(version[0])) ? version : "";
}

// Rules of the same place share its window; the rules that search a span
// are found by their anchors, all at once. Made once for a matcher.
struct PlacePlan {
    const RulePlace* place;
    std::vector<size_t> rules;  // indexes into the plan's rules, in order
    uint64_t reach = 0;         // bytes the farthest-reaching rule looks at
    MultiSearch anchors;
    std::vector<std::vector<size_t>> rulesOf;  // of each anchor, the rules it is the anchor of
    size_t searching = 0;                      // rules found by their anchors
};

}  // namespace

struct RuleMatcher::Plan {
    std::vector<const Rule*> rules;  // in the order of the sets and rules
    std::vector<size_t> anchorFrom;  // of each rule, where its anchor starts
    std::vector<size_t> presences;   // rules whose place is present or not (imports)
    std::vector<PlacePlan> places;   // in the order first named
};

namespace {

using Plan = RuleMatcher::Plan;

bool Searches(const Rule& rule) { return rule.place.span != 0 && rule.pattern.size() != 0; }

void PlanSearch(Plan& plan, PlacePlan& place) {
    for (size_t index : place.rules) {
        const Rule& rule = *plan.rules[index];
        place.reach = std::max(place.reach, Reach(rule));
        if (!Searches(rule)) continue;
        Anchor anchor = AnchorOf(rule.pattern);
        size_t literal = place.anchors.Add(rule.pattern.bytes.data() + anchor.from, anchor.size);
        if (literal >= place.rulesOf.size()) place.rulesOf.resize(literal + 1);
        place.rulesOf[literal].push_back(index);
        plan.anchorFrom[index] = anchor.from;
        ++place.searching;
    }
    place.anchors.Finish();
}

// What became of each rule of a plan in one file.
struct Matching {
    const Plan& plan;
    std::vector<std::optional<RuleMatch>> found;
    std::vector<bool> decided;  // matched, or its place held no match
    Clock::time_point deadline;
    size_t checks = 0;
    bool late = false;

    Matching(const Plan& plan, uint32_t budgetMs)
        : plan(plan),
          found(plan.rules.size()),
          decided(plan.rules.size()),
          deadline(Clock::now() + std::chrono::milliseconds(budgetMs)) {}

    bool InTime() { return !late && !(late = Clock::now() >= deadline); }
    // After every CHECKS_PER_CLOCK comparisons, whether there is time left.
    bool Checked() { return ++checks % CHECKS_PER_CLOCK != 0 || InTime(); }
};

void Found(Matching& m, Reader& file, size_t index, uint64_t offset) {
    const Rule& rule = *m.plan.rules[index];
    m.found[index] = RuleMatch{&rule, offset, ReadVersion(file, offset, rule.version)};
    m.decided[index] = true;
}

// Rules that need no search: a pattern right at the start.
void MatchAtStart(Matching& m, Reader& file, const PlacePlan& place, const Window& window,
                  size_t length) {
    uint8_t bytes[RULE_PATTERN_MAX];
    size_t held = std::min(length, sizeof bytes);
    if (held > 0 && !file.Bytes(window.start, bytes, held)) held = 0;  // an empty pattern matches
    for (size_t index : place.rules) {
        const Rule& rule = *m.plan.rules[index];
        if (m.found[index] || Searches(rule)) continue;
        if (rule.pattern.size() <= held && MatchesAt(rule.pattern, bytes))
            Found(m, file, index, window.start);
    }
}

// The next part of the window's bytes, in place where the file's source
// holds them, else copied into `copy`; empty when they cannot be read.
ByteView NextPart(Reader& file, uint64_t at, size_t left, std::vector<uint8_t>& copy) {
    if (ByteView held = file.View(at, 1); held.data) return {held.data, std::min(held.size, left)};
    copy.resize(std::min<size_t>(left, MultiSearch::CHECK_EVERY));
    if (!file.Bytes(at, copy.data(), copy.size())) return {};
    return {copy.data(), copy.size()};
}

// One pass over the window's first `length` bytes for every searching rule
// still without a match, part by part as the file's source holds them; a
// rule's first match is where its anchor first lies with the rest of it
// around, within the rule's own span.
void SearchWindow(Matching& m, Reader& file, const PlacePlan& place, const Window& window,
                  size_t length) {
    size_t open = 0;
    uint64_t reach = 0;
    for (const std::vector<size_t>& rules : place.rulesOf)
        for (size_t index : rules)
            if (!m.found[index]) ++open, reach = std::max(reach, m.plan.rules[index]->place.span);
    length = static_cast<size_t>(std::min<uint64_t>(reach, length));
    uint8_t pattern[RULE_PATTERN_MAX];
    auto found = [&](size_t literal, size_t start) {
        for (size_t index : place.rulesOf[literal]) {
            if (m.found[index]) continue;
            const Rule& rule = *m.plan.rules[index];
            size_t from = m.plan.anchorFrom[index];
            size_t within = static_cast<size_t>(std::min<uint64_t>(rule.place.span, length));
            bool fits = start >= from && start - from + rule.pattern.size() <= within;
            if (!m.Checked()) return false;
            uint64_t at = window.start + (start - from);
            if (fits && file.Bytes(at, pattern, rule.pattern.size()) &&
                MatchesAt(rule.pattern, pattern)) {
                Found(m, file, index, at);
                --open;
            }
        }
        return open > 0;
    };
    MultiSearch::Part part;
    std::vector<uint8_t> copy;
    for (size_t done = 0; open > 0 && done < length;) {
        if (done > 0 && !m.InTime()) return;
        ByteView bytes = NextPart(file, window.start + done, length - done, copy);
        if (!bytes.data ||
            !place.anchors.RunPart(part, bytes.data, bytes.size, found, [&] { return m.InTime(); }))
            return;
        done += bytes.size;
    }
}

// Every window of one place, read once, for all the rules that name it.
void MatchPlace(Matching& m, Reader& file, const Places& places, const PlacePlan& place) {
    for (const Window& window : WindowsOf(*place.place, places, file.Size())) {
        if (!m.InTime()) return;
        uint64_t left = file.Size() > window.start ? file.Size() - window.start : 0;
        size_t length = static_cast<size_t>(std::min({place.reach, window.limit, left}));
        MatchAtStart(m, file, place, window, length);
        SearchWindow(m, file, place, window, length);
    }
    if (!m.InTime()) return;
    for (size_t index : place.rules) m.decided[index] = true;
}

// Every rule of the plan that matches, in the order of its sets and rules.
std::vector<RuleMatch> MatchPlan(const Plan& plan, Reader& file, const Places& places,
                                 size_t* unchecked, uint32_t budgetMs) {
    Matching m(plan, budgetMs);
    for (size_t index : plan.presences) {
        const Rule& rule = *plan.rules[index];
        if (ImportPresent(rule.place.name, places)) m.found[index] = RuleMatch{&rule, 0, ""};
        m.decided[index] = true;
    }
    for (const PlacePlan& place : plan.places)
        if (m.InTime()) MatchPlace(m, file, places, place);

    std::vector<RuleMatch> matches;
    for (std::optional<RuleMatch>& match : m.found)
        if (match) matches.push_back(std::move(*match));
    if (unchecked)
        *unchecked = static_cast<size_t>(std::count(m.decided.begin(), m.decided.end(), false));
    return matches;
}

}  // namespace

RuleMatcher::RuleMatcher(const std::vector<const RuleSet*>& sets, RuleList list) {
    auto made = std::make_unique<Plan>();
    Plan& plan = *made;
    for (const RuleSet* set : sets)
        for (const Rule& rule : list == RuleList::Formats ? set->formats : set->rules)
            plan.rules.push_back(&rule);
    plan.anchorFrom.resize(plan.rules.size());
    std::map<PlaceKey, size_t> byPlace;  // places in the order first named
    for (size_t i = 0; i < plan.rules.size(); ++i) {
        const RulePlace& place = plan.rules[i]->place;
        if (place.kind == PlaceKind::Import) {
            plan.presences.push_back(i);
            continue;
        }
        auto [at, added] = byPlace.emplace(KeyOf(place), plan.places.size());
        if (added) plan.places.emplace_back().place = &place;
        plan.places[at->second].rules.push_back(i);
    }
    for (PlacePlan& place : plan.places) PlanSearch(plan, place);
    plan_ = std::move(made);
}

RuleMatcher::~RuleMatcher() = default;

std::vector<RuleMatch> RuleMatcher::Match(Reader& file, const Places& places, size_t* unchecked,
                                          uint32_t budgetMs) const {
    return MatchPlan(*plan_, file, places, unchecked, budgetMs);
}

bool RuleMatcher::First(Reader& file, RuleMatch& match) const {
    // A row has only file places: no parser's places are needed.
    std::vector<RuleMatch> matches = Match(file, Places{}, nullptr, RULES_BUDGET_MS);
    if (matches.empty()) return false;
    match = matches.front();
    return true;
}

std::vector<RuleMatch> MatchRules(Reader& file, const Places& places,
                                  const std::vector<const RuleSet*>& sets, size_t* unchecked,
                                  uint32_t budgetMs) {
    return RuleMatcher(sets).Match(file, places, unchecked, budgetMs);
}

bool MatchFormatRow(Reader& file, const std::vector<const RuleSet*>& sets, RuleMatch& match) {
    return RuleMatcher(sets, RuleList::Formats).First(file, match);
}

}  // namespace qvrc
