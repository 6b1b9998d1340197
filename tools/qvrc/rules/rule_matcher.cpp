// Matches rules against the places a format parser found. Each place's
// window is read once, as long as the longest rule that names it needs, and
// every rule of that place is matched within it.
#include <cctype>
#include <cstring>
#include <map>
#include <tuple>

#include "rules/rules.h"

namespace qvrc {
namespace {

struct Window {
    uint64_t start = 0;
    uint64_t limit = 0;  // most bytes the place has (a section's or resource's size)
};

using PlaceKey = std::tuple<int, std::string, uint64_t>;

// Rules of the same place share its window.
PlaceKey KeyOf(const RulePlace& place) { return {static_cast<int>(place.kind), place.name, place.offset}; }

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
uint64_t Reach(const Rule& rule) {
    return rule.place.span ? rule.place.span : rule.pattern.size();
}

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

// First position in `bytes` (of `count`) where the pattern lies whole;
// -1 when none. At most count x pattern size comparisons.
int64_t Find(const Pattern& pattern, const uint8_t* bytes, size_t count, bool anchored) {
    if (pattern.size() == 0) return 0;
    if (count < pattern.size()) return -1;
    size_t last = anchored ? 0 : count - pattern.size();
    for (size_t i = 0; i <= last;) {
        const void* first = std::memchr(bytes + i, pattern.bytes[0], last - i + 1);
        if (!first) return -1;
        i = static_cast<const uint8_t*>(first) - bytes;
        if (MatchesAt(pattern, bytes + i)) return static_cast<int64_t>(i);
        ++i;
    }
    return -1;
}

bool IsVersionCharacter(uint8_t c) {
    return std::isalnum(c) || c == '.';
}

// Numbers one after another, joined by dots; none past the file's end.
std::string ReadNumbers(Reader& file, uint64_t start, const std::vector<NumberType>& numbers) {
    std::string text;
    for (NumberType type : numbers) {
        bool big = type == NumberType::Be16 || type == NumberType::Be32;
        uint64_t width = type == NumberType::U8                                 ? 1
                         : type == NumberType::Le16 || type == NumberType::Be16 ? 2
                                                                                : 4;
        if (!file.Has(start, width)) return "";
        uint64_t value = width == 1 ? file.U8(start) : width == 2 ? file.U16(start, big) : file.U32(start, big);
        text += (text.empty() ? "" : ".") + std::to_string(value);
        start += width;
    }
    return text;
}

std::string ReadVersion(Reader& file, uint64_t match, const VersionField& field) {
    if (field.length == 0 && field.numbers.empty()) return "";
    int64_t start = static_cast<int64_t>(match) + field.from;
    if (start < 0) return "";
    if (!field.numbers.empty()) return ReadNumbers(file, static_cast<uint64_t>(start), field.numbers);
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

using RuleLists = std::vector<const std::vector<Rule>*>;

// Every rule of `lists` that matches, in the order of the lists and rules.
std::vector<RuleMatch> MatchLists(Reader& file, const Places& places, const RuleLists& lists) {
    // How far into each place any rule looks, so each window is read once.
    std::map<PlaceKey, uint64_t> reach;
    for (const std::vector<Rule>* list : lists)
        for (const Rule& rule : *list) {
            PlaceKey key = KeyOf(rule.place);
            reach[key] = std::max(reach[key], Reach(rule));
        }

    std::map<std::pair<PlaceKey, uint64_t>, std::vector<uint8_t>> read;
    std::vector<RuleMatch> matches;
    for (const std::vector<Rule>* list : lists)
        for (const Rule& rule : *list) {
            if (rule.place.kind == PlaceKind::Import) {
                if (ImportPresent(rule.place.name, places)) matches.push_back({&rule, 0, ""});
                continue;
            }
            PlaceKey key = KeyOf(rule.place);
            for (const Window& window : WindowsOf(rule.place, places, file.Size())) {
                std::vector<uint8_t>& bytes = read[{key, window.start}];
                if (bytes.empty())
                    bytes = file.Block(window.start,
                                       static_cast<size_t>(std::min(reach[key], window.limit)));
                size_t within = static_cast<size_t>(std::min<uint64_t>(Reach(rule), bytes.size()));
                int64_t at = Find(rule.pattern, bytes.data(), within, rule.place.span == 0);
                if (at < 0) continue;
                uint64_t offset = window.start + static_cast<uint64_t>(at);
                matches.push_back({&rule, offset, ReadVersion(file, offset, rule.version)});
                break;
            }
        }
    return matches;
}

}  // namespace

std::vector<RuleMatch> MatchRules(Reader& file, const Places& places,
                                  const std::vector<const RuleSet*>& sets) {
    RuleLists lists;
    for (const RuleSet* set : sets) lists.push_back(&set->rules);
    return MatchLists(file, places, lists);
}

bool MatchFormatRow(Reader& file, const std::vector<const RuleSet*>& sets, RuleMatch& match) {
    // A row has only file places: no parser's places are needed.
    RuleLists lists;
    for (const RuleSet* set : sets) lists.push_back(&set->formats);
    std::vector<RuleMatch> matches = MatchLists(file, Places{}, lists);
    if (matches.empty()) return false;
    match = matches.front();
    return true;
}

}  // namespace qvrc
