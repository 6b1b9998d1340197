// Matches rules against the places a format parser found. Each place's
// window is read once, as long as the longest rule that names it needs, and
// searched once for all the rules that name it, in the bytes the file's
// cache holds: each rule's longest run of known bytes is its anchor, every
// anchor of the place is found in one pass, and the rest of a rule is
// compared only where its anchor lies. The grouping by place and the
// anchors' automata are made once (RuleMatcher), for every file. Matching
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
constexpr size_t CHECKS_PER_CLOCK = 4096;       // comparisons between looks at the clock
constexpr uint64_t WORK_PER_CLOCK = 64 * 1024;  // bytes searched between looks at it
constexpr size_t VERSION_TEXT_LIMIT = 32;       // characters of a version read from a string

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

// Rules of the same place share its window; the rules that search a span
// are found by their anchors, all at once. Made once for a matcher.
struct PlacePlan {
    const RulePlace* place;
    std::vector<size_t> rules;  // indexes into the plan's rules, in order
    uint64_t reach = 0;         // bytes the farthest-reaching rule looks at
    MultiSearch anchors;
    std::vector<std::vector<size_t>> rulesOf;  // of each anchor, the rules it is the anchor of
};

// Rules grouped by place: a rule's own marks, or the marks of the "and"
// rows of every rule (each with the rule it belongs to).
struct Marks {
    std::vector<const Rule*> rules;  // in the order of the sets and rules
    std::vector<size_t> owner;       // of an "and" row's mark, the index of its rule
    std::vector<size_t> anchorFrom;  // of each rule, where its anchor starts
    std::vector<size_t> presences;   // rules whose place is present or not
    std::vector<size_t> peOnly;      // rules matched in PE images only
    std::vector<PlacePlan> places;   // in the order first named
};

}  // namespace

struct RuleMatcher::Plan {
    Marks rules, conditions;
};

namespace {

bool Searches(const Rule& rule) { return rule.place.span != 0 && rule.pattern.size() != 0; }

void PlanSearch(Marks& marks, PlacePlan& place) {
    for (size_t index : place.rules) {
        const Rule& rule = *marks.rules[index];
        place.reach = std::max(place.reach, Reach(rule));
        if (!Searches(rule)) continue;
        Anchor anchor = AnchorOf(rule.pattern);
        size_t literal = place.anchors.Add(rule.pattern.bytes.data() + anchor.from, anchor.size);
        if (literal >= place.rulesOf.size()) place.rulesOf.resize(literal + 1);
        place.rulesOf[literal].push_back(index);
        marks.anchorFrom[index] = anchor.from;
    }
    place.anchors.Finish();
}

void PlanPlaces(Marks& marks) {
    marks.anchorFrom.resize(marks.rules.size());
    std::map<PlaceKey, size_t> byPlace;  // places in the order first named
    for (size_t i = 0; i < marks.rules.size(); ++i) {
        const RulePlace& place = marks.rules[i]->place;
        if (marks.rules[i]->peOnly) marks.peOnly.push_back(i);
        if (IsPresence(place)) {
            marks.presences.push_back(i);
            continue;
        }
        auto [at, added] = byPlace.emplace(KeyOf(place), marks.places.size());
        if (added) marks.places.emplace_back().place = &place;
        marks.places[at->second].rules.push_back(i);
    }
    for (PlacePlan& place : marks.places) PlanSearch(marks, place);
}

// What became of each mark of a plan in one file. Only the marks asked
// for are looked for (the "and" marks of the rules that matched).
struct Matching {
    const Marks& marks;
    const Places& places;
    std::vector<std::optional<RuleMatch>> found;
    std::vector<bool> decided;  // matched, or its place held no match
    std::vector<bool> asked;
    Clock::time_point deadline;
    size_t checks = 0;
    uint64_t work = 0, workAtLook = 0;  // bytes searched and comparisons made
    bool looked = false, late = false;

    Matching(const Marks& marks, const Places& places, Clock::time_point deadline)
        : marks(marks),
          places(places),
          found(marks.rules.size()),
          decided(marks.rules.size()),
          asked(marks.rules.size(), true),
          deadline(deadline) {
        // A PE's own marks are not looked for in other files.
        if (!places.pe)
            for (size_t i : marks.peOnly) asked[i] = false, decided[i] = true;
    }

    bool Open(size_t index) const { return asked[index] && !found[index]; }
    // Whether there is time left: the clock is read again only once there
    // has been work since (a small file's many places take no time, and a
    // clock can cost more than they do).
    bool InTime() {
        if (late) return false;
        if (looked && work - workAtLook < WORK_PER_CLOCK) return true;
        return Look();
    }
    bool Look() {
        looked = true, workAtLook = work;
        return !(late = Clock::now() >= deadline);
    }
    // After every CHECKS_PER_CLOCK comparisons, whether there is time left.
    bool Checked() {
        ++work;
        return ++checks % CHECKS_PER_CLOCK != 0 || (!late && Look());
    }
};

void Found(Matching& m, Reader& file, size_t index, const Window& window, uint64_t offset) {
    const Rule& rule = *m.marks.rules[index];
    m.found[index] =
        RuleMatch{&rule, offset, ReadVersion(file, m.places, window, offset, rule.version)};
    m.decided[index] = true;
}

// A window's bytes as the search takes them: the file's where the cache
// holds them, in place, part by part (else copied); a text's, whole.
class WindowBytes {
public:
    WindowBytes(Reader& file, const Window& window) : file_(file), window_(window) {}

    // How many bytes the window has from its start, at most `limit`.
    size_t Length(uint64_t limit) const {
        uint64_t size = window_.isText                 ? window_.text.size()
                        : file_.Size() > window_.start ? file_.Size() - window_.start
                                                       : 0;
        return static_cast<size_t>(std::min({limit, window_.limit, size}));
    }
    // `count` bytes from `at` (from the window's start) into `out`.
    bool Read(size_t at, uint8_t* out, size_t count) {
        if (!window_.isText) return file_.Bytes(window_.start + at, out, count);
        if (at > window_.text.size() || count > window_.text.size() - at) return false;
        std::memcpy(out, window_.text.data() + at, count);
        return true;
    }
    // The next part from `at`, at most `left` bytes; empty when they cannot be read.
    ByteView Part(size_t at, size_t left) {
        if (window_.isText)
            return {reinterpret_cast<const uint8_t*>(window_.text.data()) + at, left};
        if (ByteView held = file_.View(window_.start + at, 1); held.data)
            return {held.data, std::min(held.size, left)};
        copy_.resize(std::min<size_t>(left, MultiSearch::CHECK_EVERY));
        if (!file_.Bytes(window_.start + at, copy_.data(), copy_.size())) return {};
        return {copy_.data(), copy_.size()};
    }

private:
    Reader& file_;
    const Window& window_;
    std::vector<uint8_t> copy_;
};

// Rules that need no search: a pattern right at the start.
void MatchAtStart(Matching& m, Reader& file, const PlacePlan& place, const Window& window,
                  WindowBytes& bytes, size_t length) {
    uint8_t start[RULE_PATTERN_MAX];
    size_t held = std::min(length, sizeof start);
    if (held > 0 && !bytes.Read(0, start, held)) held = 0;  // an empty pattern matches still
    for (size_t index : place.rules) {
        const Rule& rule = *m.marks.rules[index];
        if (!m.Open(index) || Searches(rule)) continue;
        if (rule.pattern.size() <= held && MatchesAt(rule.pattern, start))
            Found(m, file, index, window, window.start);
    }
}

// One pass over the window's first `length` bytes for every searching rule
// still without a match, part by part; a rule's first match is where its
// anchor first lies with the rest of it around, within the rule's own span.
void SearchWindow(Matching& m, Reader& file, const PlacePlan& place, const Window& window,
                  WindowBytes& bytes, size_t length) {
    size_t open = 0;
    uint64_t reach = 0;
    for (const std::vector<size_t>& rules : place.rulesOf)
        for (size_t index : rules)
            if (m.Open(index)) ++open, reach = std::max(reach, m.marks.rules[index]->place.span);
    length = static_cast<size_t>(std::min<uint64_t>(reach, length));
    uint8_t pattern[RULE_PATTERN_MAX];
    auto found = [&](size_t literal, size_t start) {
        for (size_t index : place.rulesOf[literal]) {
            if (!m.Open(index)) continue;
            const Rule& rule = *m.marks.rules[index];
            size_t from = m.marks.anchorFrom[index];
            size_t within = static_cast<size_t>(std::min<uint64_t>(rule.place.span, length));
            bool fits = start >= from && start - from + rule.pattern.size() <= within;
            if (!m.Checked()) return false;
            if (fits && bytes.Read(start - from, pattern, rule.pattern.size()) &&
                MatchesAt(rule.pattern, pattern)) {
                Found(m, file, index, window, window.start + (start - from));
                --open;
            }
        }
        return open > 0;
    };
    MultiSearch::Part part;
    auto goOn = [&] {
        m.work += MultiSearch::CHECK_EVERY;
        return m.InTime();
    };
    for (size_t done = 0; open > 0 && done < length;) {
        if (done > 0 && !m.InTime()) return;
        ByteView next = bytes.Part(done, length - done);
        if (!next.data || !place.anchors.RunPart(part, next.data, next.size, found, goOn)) return;
        done += next.size;
        m.work += next.size;
    }
}

// Every window of one place, read once, for all the rules that name it.
void MatchPlace(Matching& m, Reader& file, const PlacePlan& place) {
    bool asked = false;
    for (size_t index : place.rules) asked |= m.asked[index];
    if (!asked) return;
    for (const Window& window : WindowsOf(*place.place, m.places, file.Size())) {
        if (!m.InTime()) return;
        WindowBytes bytes(file, window);
        size_t length = bytes.Length(place.reach);
        MatchAtStart(m, file, place, window, bytes, length);
        SearchWindow(m, file, place, window, bytes, length);
    }
    if (!m.InTime()) return;
    for (size_t index : place.rules) m.decided[index] = true;
}

// Every mark asked for, its place's windows read once for all the marks of
// that place.
void Run(Matching& m, Reader& file) {
    for (size_t index : m.marks.presences) {
        if (!m.asked[index]) continue;
        const Rule& rule = *m.marks.rules[index];
        if (Present(rule.place, m.places)) m.found[index] = RuleMatch{&rule, 0, ""};
        m.decided[index] = true;
    }
    for (const PlacePlan& place : m.marks.places)
        if (m.InTime()) MatchPlace(m, file, place);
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
    for (size_t i = 0; i < marks.marks.rules.size(); ++i) {
        if (marks.marks.owner[i] != top) continue;
        all &= marks.found[i].has_value();
        failed |= marks.decided[i] && !marks.found[i];
    }
    return {all, all || failed};
}

// Every rule of the plan that matches, in the order of its sets and rules:
// first each rule's own mark, then the "and" marks of those that matched.
std::vector<RuleMatch> MatchPlan(const RuleMatcher::Plan& plan, Reader& file, const Places& places,
                                 size_t* unchecked, uint32_t budgetMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    Matching rules(plan.rules, places, deadline), marks(plan.conditions, places, deadline);
    Run(rules, file);
    bool any = false;
    for (size_t i = 0; i < plan.conditions.rules.size(); ++i)
        any |= marks.asked[i] = rules.found[plan.conditions.owner[i]].has_value();
    if (any) Run(marks, file);

    std::vector<RuleMatch> matches;
    size_t open = 0;
    for (size_t top = 0; top < plan.rules.rules.size(); ++top) {
        Outcome outcome = Conclude(rules, top, marks);
        if (outcome.matched) matches.push_back(std::move(*rules.found[top]));
        open += !outcome.checked;
    }
    if (unchecked) *unchecked = open;
    return matches;
}

}  // namespace

namespace {

std::unique_ptr<const RuleMatcher::Plan> MadePlan(const RuleMatcher::Sets& sets, RuleList list) {
    auto made = std::make_unique<RuleMatcher::Plan>();
    for (const RuleSet* set : sets)
        for (const Rule& rule : list == RuleList::Formats ? set->formats : set->rules) {
            for (const Rule& condition : rule.conditions) {
                made->conditions.rules.push_back(&condition);
                made->conditions.owner.push_back(made->rules.rules.size());
            }
            made->rules.rules.push_back(&rule);
        }
    PlanPlaces(made->rules);
    PlanPlaces(made->conditions);
    return made;
}

}  // namespace

RuleMatcher::RuleMatcher(const Sets& sets, RuleList list)
    : RuleMatcher([sets] { return sets; }, list) {
    Made();
}

RuleMatcher::RuleMatcher(std::function<Sets()> sets, RuleList list)
    : sets_(std::move(sets)), list_(list) {}

RuleMatcher::~RuleMatcher() = default;

const RuleMatcher::Plan& RuleMatcher::Made() const {
    std::call_once(made_, [this] { plan_ = MadePlan(sets_(), list_); });
    return *plan_;
}

std::vector<RuleMatch> RuleMatcher::Match(Reader& file, const Places& places, size_t* unchecked,
                                          uint32_t budgetMs) const {
    return MatchPlan(Made(), file, places, unchecked, budgetMs);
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
