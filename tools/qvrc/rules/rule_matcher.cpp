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
constexpr size_t VERSION_TEXT_LIMIT = 32;  // characters of a version read from a string

// A stretch of the file, or a text the parser found (a version string, an
// attribute's argument), which is searched as bytes of its own.
struct Window {
    uint64_t start = 0;
    uint64_t limit = 0;  // most bytes the place has (a section's or resource's size)
    bool isText = false;
    std::string text;  // with a NUL after it, so that a pattern can ask for its end
};

Window FileWindow(uint64_t start, uint64_t limit) { return {start, limit, false, ""}; }

Window TextWindow(const std::string& text) {
    return {0, text.size() + 1, true, text + std::string(1, '\0')};
}

// An attribute's type matches by its full name, or by its own name alone
// when the rule names no namespace.
bool AttributeNamed(const std::string& type, const std::string& wanted) {
    if (type == wanted) return true;
    size_t dot = type.rfind('.');
    return wanted.find('.') == std::string::npos && dot != std::string::npos &&
           type.compare(dot + 1, std::string::npos, wanted) == 0;
}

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
            if (places.hasEntryPoint) windows.push_back(FileWindow(places.entryPoint, fileSize));
            break;
        case PlaceKind::Overlay:
            if (places.hasOverlay) windows.push_back(FileWindow(places.overlay, fileSize));
            break;
        case PlaceKind::Head:
            windows.push_back(FileWindow(0, fileSize));
            break;
        case PlaceKind::Tail:
            windows.push_back(
                FileWindow(fileSize > place.span ? fileSize - place.span : 0, fileSize));
            break;
        case PlaceKind::FileOffset:
            windows.push_back(FileWindow(place.offset, fileSize));
            break;
        case PlaceKind::Section:
            for (const Region& section : places.sections)
                if (section.name == place.name) {
                    windows.push_back(FileWindow(section.offset, section.size));
                    break;
                }
            break;
        case PlaceKind::Resource: {
            std::string wanted = Lower(place.name);
            for (const Region& resource : places.resources) {
                std::string name = Lower(resource.name);
                if (name == wanted || name.rfind(wanted + "/", 0) == 0)
                    windows.push_back(FileWindow(resource.offset, resource.size));
            }
            break;
        }
        case PlaceKind::OverlayEnd: {
            uint64_t end = places.overlayEnd ? places.overlayEnd : fileSize;
            if (!places.hasOverlay || end <= places.overlay) break;
            uint64_t start = end - places.overlay > place.span ? end - place.span : places.overlay;
            windows.push_back(FileWindow(start, end - start));
            break;
        }
        case PlaceKind::VersionText:
            for (const NamedText& string : places.versionStrings)
                if (Lower(string.name) == Lower(place.name))
                    windows.push_back(TextWindow(string.text));
            break;
        case PlaceKind::DotNetAttribute:
            for (const NamedText& attribute : places.dotnetAttributes)
                if (AttributeNamed(attribute.name, place.name))
                    windows.push_back(TextWindow(attribute.text));
            break;
        case PlaceKind::DotNetResource:
            for (const Region& resource : places.dotnetResources)
                if (resource.name.rfind(place.name, 0) == 0)
                    windows.push_back(FileWindow(resource.offset, resource.size));
            break;
        case PlaceKind::Import:
        case PlaceKind::DotNetType:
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

// The places that are a name present or not, not bytes to search.
bool IsPresence(const RulePlace& place) {
    return place.kind == PlaceKind::Import || place.kind == PlaceKind::DotNetType;
}

bool Present(const RulePlace& place, const Places& places) {
    if (place.kind == PlaceKind::Import) return ImportPresent(place.name, places);
    const std::vector<std::string>& types = places.dotnetTypes;
    return std::find(types.begin(), types.end(), place.name) != types.end();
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

// The version characters `bytes` starts with. A version starts with a
// digit: other bytes where one was looked for (a checksum beside a magic,
// say) are no version at all.
std::string VersionAtStart(const std::vector<uint8_t>& bytes) {
    std::string version;
    for (uint8_t c : bytes) {
        if (!IsVersionCharacter(c)) break;
        version += static_cast<char>(c);
    }
    return !version.empty() && std::isdigit(static_cast<unsigned char>(version[0])) ? version : "";
}

std::vector<uint8_t> TextBytes(const std::string& text, uint64_t start, size_t length) {
    if (start >= text.size()) return {};
    std::string part = text.substr(static_cast<size_t>(start), length);
    return std::vector<uint8_t>(part.begin(), part.end());
}

// The version a rule reads beside its match, in the window it matched in,
// or from the version resource's string it names.
std::string ReadVersion(Reader& file, const Places& places, const Window& window, uint64_t match,
                        const VersionField& field) {
    if (!field.key.empty()) {
        for (const NamedText& string : places.versionStrings)
            if (Lower(string.name) == Lower(field.key))
                return VersionAtStart(TextBytes(string.text, 0, VERSION_TEXT_LIMIT));
        return "";
    }
    if (field.length == 0 && field.numbers.empty()) return "";
    int64_t start = static_cast<int64_t>(match) + field.from;
    if (start < 0) return "";
    if (window.isText)
        return field.numbers.empty() ? VersionAtStart(TextBytes(
                                           window.text, static_cast<uint64_t>(start), field.length))
                                     : "";
    if (!field.numbers.empty())
        return ReadNumbers(file, static_cast<uint64_t>(start), field.numbers);
    return VersionAtStart(file.Block(static_cast<uint64_t>(start), field.length));
}

// The rules, in the order of their sets, and what became of each.
struct Matching {
    const Places* places = nullptr;
    std::vector<const Rule*> rules;
    std::vector<size_t> owner;  // of an "and" row's mark, the index of its rule
    std::vector<std::optional<RuleMatch>> found;
    std::vector<bool> decided;  // matched, or its place held no match
    Clock::time_point deadline;
    size_t checks = 0;

    bool InTime() { return Clock::now() < deadline; }
    // After every CHECKS_PER_CLOCK comparisons, whether there is time left.
    bool Checked() { return ++checks % CHECKS_PER_CLOCK != 0 || InTime(); }
};

// The rules of one place that search a span, by the anchor each has.
struct PlaceSearch {
    MultiSearch anchors;
    std::vector<std::vector<size_t>> rulesOf;  // of each anchor, indexes into Matching
    std::vector<size_t> anchorFrom;            // of each rule index, where its anchor starts
};

PlaceSearch SearchOf(const Matching& m, const std::vector<size_t>& indexes) {
    PlaceSearch search;
    search.anchorFrom.resize(m.rules.size());
    for (size_t index : indexes) {
        const Rule& rule = *m.rules[index];
        if (rule.place.span == 0 || rule.pattern.size() == 0) continue;
        Anchor anchor = AnchorOf(rule.pattern);
        size_t literal = search.anchors.Add(rule.pattern.bytes.data() + anchor.from, anchor.size);
        if (literal >= search.rulesOf.size()) search.rulesOf.resize(literal + 1);
        search.rulesOf[literal].push_back(index);
        search.anchorFrom[index] = anchor.from;
    }
    search.anchors.Finish();
    return search;
}

void Found(Matching& m, Reader& file, size_t index, const Window& window, uint64_t offset) {
    const Rule& rule = *m.rules[index];
    m.found[index] =
        RuleMatch{&rule, offset, ReadVersion(file, *m.places, window, offset, rule.version)};
    m.decided[index] = true;
}

// Rules that need no search: a presence, or a pattern right at the start.
void MatchAtStart(Matching& m, Reader& file, const std::vector<size_t>& indexes,
                  const Window& window, const std::vector<uint8_t>& bytes) {
    for (size_t index : indexes) {
        const Rule& rule = *m.rules[index];
        if (m.found[index] || (rule.place.span != 0 && rule.pattern.size() != 0)) continue;
        if (rule.pattern.size() <= bytes.size() && MatchesAt(rule.pattern, bytes.data()))
            Found(m, file, index, window, window.start);
    }
}

// One pass over the window for every searching rule still without a match;
// a rule's first match is where its anchor first lies with the rest of it
// around, within the rule's own span.
void SearchWindow(Matching& m, Reader& file, PlaceSearch& search, const Window& window,
                  const std::vector<uint8_t>& bytes) {
    size_t open = 0;
    uint64_t reach = 0;
    for (const std::vector<size_t>& rules : search.rulesOf)
        for (size_t index : rules) ++open, reach = std::max(reach, m.rules[index]->place.span);
    size_t length = static_cast<size_t>(std::min<uint64_t>(reach, bytes.size()));
    auto found = [&](size_t literal, size_t start) {
        std::vector<size_t>& rules = search.rulesOf[literal];
        for (size_t i = 0; i < rules.size();) {
            const Rule& rule = *m.rules[rules[i]];
            size_t from = search.anchorFrom[rules[i]];
            size_t within = static_cast<size_t>(std::min<uint64_t>(rule.place.span, length));
            bool fits = start >= from && start - from + rule.pattern.size() <= within;
            if (!m.Checked()) return false;
            if (fits && MatchesAt(rule.pattern, bytes.data() + start - from)) {
                Found(m, file, rules[i], window, window.start + (start - from));
                rules[i] = rules.back();
                rules.pop_back();
                --open;
                continue;
            }
            ++i;
        }
        return open > 0;
    };
    if (open > 0) search.anchors.Run(bytes.data(), length, found, [&] { return m.InTime(); });
}

// Every window of one place, read once, for all the rules that name it.
void MatchPlace(Matching& m, Reader& file, const Places& places,
                const std::vector<size_t>& indexes) {
    const RulePlace& place = m.rules[indexes[0]]->place;
    uint64_t reach = 0;
    for (size_t index : indexes) reach = std::max(reach, Reach(*m.rules[index]));
    PlaceSearch search = SearchOf(m, indexes);
    for (const Window& window : WindowsOf(place, places, file.Size())) {
        if (!m.InTime()) return;
        size_t length = static_cast<size_t>(std::min(reach, window.limit));
        std::vector<uint8_t> bytes =
            window.isText ? TextBytes(window.text, 0, length) : file.Block(window.start, length);
        MatchAtStart(m, file, indexes, window, bytes);
        SearchWindow(m, file, search, window, bytes);
    }
    if (!m.InTime()) return;
    for (size_t index : indexes) m.decided[index] = true;
}

using RuleLists = std::vector<const std::vector<Rule>*>;

// Every rule of `m`, its place's windows read once for all the rules of that place.
void Run(Matching& m, Reader& file, const Places& places) {
    m.found.resize(m.rules.size());
    m.decided.resize(m.rules.size());
    // Rules of the same place share its window; places in the order named.
    std::map<PlaceKey, std::vector<size_t>> byPlace;
    std::vector<PlaceKey> order;
    for (size_t i = 0; i < m.rules.size(); ++i) {
        const Rule& rule = *m.rules[i];
        if (rule.peOnly && !places.pe) {
            m.decided[i] = true;
            continue;
        }
        if (IsPresence(rule.place)) {
            if (Present(rule.place, places)) m.found[i] = RuleMatch{&rule, 0, ""};
            m.decided[i] = true;
            continue;
        }
        std::vector<size_t>& indexes = byPlace[KeyOf(rule.place)];
        if (indexes.empty()) order.push_back(KeyOf(rule.place));
        indexes.push_back(i);
    }
    for (const PlaceKey& key : order)
        if (m.InTime()) MatchPlace(m, file, places, byPlace[key]);
}

// A rule matches when its own mark and those of all its "and" rows do; it
// is checked when it matched, or when one of its marks was looked for and
// not found.
struct Outcome {
    bool matched = false, checked = false;
};

Outcome Conclude(const Matching& rules, size_t top, const Matching& marks) {
    if (!rules.found[top]) return {false, rules.decided[top]};
    bool all = true, failed = false;
    for (size_t i = 0; i < marks.rules.size(); ++i) {
        if (marks.owner[i] != top) continue;
        all &= marks.found[i].has_value();
        failed |= marks.decided[i] && !marks.found[i];
    }
    return {all, all || failed};
}

// Every rule of `lists` that matches, in the order of the lists and rules:
// first each rule's own mark, then the "and" marks of those that matched.
std::vector<RuleMatch> MatchLists(Reader& file, const Places& places, const RuleLists& lists,
                                  size_t* unchecked, uint32_t budgetMs) {
    Matching rules, marks;
    rules.places = marks.places = &places;
    rules.deadline = marks.deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    for (const std::vector<Rule>* list : lists)
        for (const Rule& rule : *list) rules.rules.push_back(&rule);
    Run(rules, file, places);
    for (size_t top = 0; top < rules.rules.size(); ++top)
        if (rules.found[top])
            for (const Rule& condition : rules.rules[top]->conditions) {
                marks.rules.push_back(&condition);
                marks.owner.push_back(top);
            }
    Run(marks, file, places);

    std::vector<RuleMatch> matches;
    size_t open = 0;
    for (size_t top = 0; top < rules.rules.size(); ++top) {
        Outcome outcome = Conclude(rules, top, marks);
        if (outcome.matched) matches.push_back(*rules.found[top]);
        open += !outcome.checked;
    }
    if (unchecked) *unchecked = open;
    return matches;
}

}  // namespace

std::vector<RuleMatch> MatchRules(Reader& file, const Places& places,
                                  const std::vector<const RuleSet*>& sets, size_t* unchecked,
                                  uint32_t budgetMs) {
    RuleLists lists;
    for (const RuleSet* set : sets) lists.push_back(&set->rules);
    return MatchLists(file, places, lists, unchecked, budgetMs);
}

bool MatchFormatRow(Reader& file, const std::vector<const RuleSet*>& sets, RuleMatch& match) {
    // A row has only file places: no parser's places are needed.
    RuleLists lists;
    for (const RuleSet* set : sets) lists.push_back(&set->formats);
    std::vector<RuleMatch> matches = MatchLists(file, Places{}, lists, nullptr, RULES_BUDGET_MS);
    if (matches.empty()) return false;
    match = matches.front();
    return true;
}

}  // namespace qvrc
