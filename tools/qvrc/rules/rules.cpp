/*
 * Turns the text of a rules file into a RuleSet. The bytes are first brought to UTF-8, then read
 * line by line; each line is split at its bars and its fields go through small parsers that return
 * false and fill in a problem text when they refuse. A rule is held back until the next rule line
 * or the end of the text, because "and" rows may still add marks to it or cause it to be dropped.
 * A refused line costs only its own rule: the problem is recorded in the set and parsing goes on.
 */
#include "rules/rules.h"
#include "fields/text.h"
#include "fields/unicode.h"

#include <cctype>

namespace qvrc {
namespace {

constexpr char FIELD_SEPARATOR = '|';
// Counts the version field, which may be left out: ParseRule also accepts one field less.
constexpr size_t FIELD_COUNT = 5;
constexpr int64_t VERSION_REACH = 4096;  // the version lies near its match
constexpr uint32_t VERSION_LENGTH_MAX = 32;
constexpr size_t VERSION_NUMBERS_MAX = 4;

// Carriage return counts as blank, so lines of a CRLF file lose their "\r" here after being cut at
// "\n".
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Always returns at least one field, an empty one for an empty line, so callers may read element 0
// unchecked. Quotes mean nothing here: a bar inside quoted pattern text still ends the field, so a
// pattern has to spell that byte as 7C.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find(FIELD_SEPARATOR, start);
        // On the last field `bar` is npos; `bar - start` is then still larger than what remains,
        // and substr stops at the end of the line.
        fields.push_back(Trim(line.substr(start, bar - start)));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

bool ParseKind(const std::string& text, RuleKind& kind) {
    static const struct {
        const char* name;
        RuleKind kind;
    } kinds[] = {
        {"packer", RuleKind::Packer},       {"protector", RuleKind::Protector},
        {"installer", RuleKind::Installer}, {"archive", RuleKind::Archive},
        {"compiler", RuleKind::Compiler},   {"format", RuleKind::Format},
    };
    // The table's names are lower case, so the text is lowered before comparing. `kind` is written
    // only on a match.
    for (const auto& k : kinds)
        if (Lower(text) == k.name) return kind = k.kind, true;
    return false;
}

// A decimal or 0x number with an optional K or M suffix.
bool ParseSize(const std::string& text, uint64_t& value) {
    // 20 characters are enough for the largest 64-bit value in decimal; the prefix and the suffix
    // count towards them.
    if (text.empty() || text.size() > 20) return false;
    std::string digits = text;
    uint64_t scale = 1;
    char last = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
    // K and M are not hex digits, so removing the suffix first is unambiguous in either base:
    // "64K" gives 64 * 1024 = 65536 and "0x10K" gives 16 * 1024 = 16384.
    if (last == 'K' || last == 'M') {
        scale = last == 'K' ? 1024 : 1024 * 1024;
        digits.pop_back();
    }
    int base = digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0 ? 16 : 10;
    if (base == 16) digits = digits.substr(2);
    // Refuses a prefix or suffix with no digits, such as "0x" or "K", which would otherwise read
    // as 0.
    if (digits.empty()) return false;
    uint64_t number = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        int digit =
            std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        // `digit >= base` refuses letters in a decimal number. The second test asks, before
        // multiplying, whether number * base + digit would pass UINT64_MAX, since unsigned
        // arithmetic would wrap silently.
        if (digit >= base || number > (UINT64_MAX - digit) / base) return false;
        number = number * base + digit;
    }
    // The suffix can overflow a number that fitted by itself, so the scale gets its own test.
    if (number > UINT64_MAX / scale) return false;
    value = number * scale;
    return true;
}

// Cuts the text at the first "~" into place and span, then the place at its first ":" into head
// and argument. "section:.text~4K" gives head "section", argument ".text" and span 4096. A name
// may therefore hold a colon but no tilde.
bool ParsePlace(const std::string& text, RulePlace& place, std::string& problem) {
    std::string where = text, span;
    size_t tilde = where.find('~');
    if (tilde != std::string::npos) {
        span = where.substr(tilde + 1);
        where = where.substr(0, tilde);
    }
    std::string head = Lower(where.substr(0, where.find(':')));
    std::string argument =
        where.find(':') == std::string::npos ? "" : where.substr(where.find(':') + 1);
    static const struct {
        const char* name;
        PlaceKind kind;
        bool needsArgument;
    } places[] = {
        {"ep", PlaceKind::EntryPoint, false},
        {"overlay", PlaceKind::Overlay, false},
        {"section", PlaceKind::Section, true},
        {"import", PlaceKind::Import, true},
        {"resource", PlaceKind::Resource, true},
        {"head", PlaceKind::Head, true},
        {"tail", PlaceKind::Tail, true},
        {"at", PlaceKind::FileOffset, true},
        {"overlay-end", PlaceKind::OverlayEnd, false},
        {"version", PlaceKind::VersionText, true},
        {"dotnet-type", PlaceKind::DotNetType, true},
        {"dotnet-attribute", PlaceKind::DotNetAttribute, true},
        {"dotnet-resource", PlaceKind::DotNetResource, true},
    };
    for (const auto& p : places) {
        if (head != p.name) continue;
        // The two flags are equal in just the two wrong cases: an argument is needed and is empty,
        // or none is taken and one is given.
        if (p.needsArgument == argument.empty())
            return problem = p.needsArgument ? "place " + head + " needs a name or size"
                                             : "place " + head + " takes no argument",
                   false;
        place.kind = p.kind;
        place.name = argument;
        // For head and tail the argument is itself the size of the window and goes into
        // `place.span`, which is why a ~span after it is refused below: it would overwrite that
        // size.
        bool sized = p.kind == PlaceKind::Head || p.kind == PlaceKind::Tail;
        bool presence = p.kind == PlaceKind::Import || p.kind == PlaceKind::DotNetType;
        if (sized && !ParseSize(argument, place.span))
            return problem = "bad size in " + text, false;
        if (p.kind == PlaceKind::FileOffset && !ParseSize(argument, place.offset))
            return problem = "bad offset in " + text, false;
        // Only import names are lowered; other names keep the case they were written in.
        if (p.kind == PlaceKind::Import) place.name = Lower(argument);
        if (!span.empty() && (sized || presence))
            return problem = "place " + head + " takes no ~span", false;
        // Without a span there would be no window: this place is defined as the last bytes before
        // the overlay's end.
        if (span.empty() && p.kind == PlaceKind::OverlayEnd)
            return problem = "place " + head + " needs a ~span", false;
        if (!span.empty() && !ParseSize(span, place.span))
            return problem = "bad span in " + text, false;
        // Tested last so that it covers both sources of a span, the size of head or tail and the
        // ~span.
        if (place.span > RULE_SPAN_MAX)
            return problem = "span over " + std::to_string(RULE_SPAN_MAX >> 10) + "K", false;
        return true;
    }
    return problem = "unknown place " + (head.empty() ? std::string("(none)") : head), false;
}

// Returns -1 for anything but a hex digit, so callers can test for >= 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Hex bytes, ?? for any byte, and "quoted text" taken byte for byte.
bool ParsePattern(const std::string& text, Pattern& pattern, std::string& problem) {
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '"') {
            // There is no escape for a quote inside quoted text: the next quote ends it. A quote
            // byte has to be written as 22.
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return problem = "unterminated text in pattern", false;
            for (size_t k = i + 1; k < end; ++k) {
                pattern.bytes.push_back(static_cast<uint8_t>(text[k]));
                pattern.known.push_back(1);
            }
            i = end + 1;
        } else if (c == '?' && i + 1 < text.size() && text[i + 1] == '?') {
            pattern.bytes.push_back(0);
            pattern.known.push_back(0);
            i += 2;
        } else if (i + 1 < text.size() && HexDigit(c) >= 0 && HexDigit(text[i + 1]) >= 0) {
            // Both digits must be adjacent. Blanks between bytes are optional, so "4D5A" and "4D
            // 5A" are the same pattern, while "4 D" is refused.
            pattern.bytes.push_back(static_cast<uint8_t>(HexDigit(c) * 16 + HexDigit(text[i + 1])));
            pattern.known.push_back(1);
            i += 2;
        } else {
            return problem = "bad byte in pattern at \"" + text.substr(i, 8) + "\"", false;
        }
        // Checked after each piece, so quoted text may pass the limit before it is refused; the
        // line length checked by the callers bounds by how much.
        if (pattern.size() > RULE_PATTERN_MAX)
            return problem = "pattern longer than " + std::to_string(RULE_PATTERN_MAX) + " bytes",
                   false;
    }
    // The first byte of a pattern is always a known one; wildcards may stand anywhere after it.
    if (!pattern.known.empty() && !pattern.known[0])
        return problem = "pattern starts with a wildcard", false;
    return true;
}

// "u8", "le16", "be16", "le32", "be32", joined by dots.
bool ParseNumbers(const std::string& text, std::vector<NumberType>& numbers) {
    static const struct {
        const char* name;
        NumberType type;
    } types[] = {{"u8", NumberType::U8},
                 {"le16", NumberType::Le16},
                 {"be16", NumberType::Be16},
                 {"le32", NumberType::Le32},
                 {"be32", NumberType::Be32}};
    // `<=` lets the loop run once more after a trailing dot: "u8." then yields an empty name,
    // which is no type and is refused. For "u8" start becomes 3, past the size of 2, and the loop
    // ends.
    for (size_t start = 0; start <= text.size();) {
        size_t dot = std::min(text.find('.', start), text.size());
        std::string name = Lower(text.substr(start, dot - start));
        bool known = false;
        for (const auto& t : types)
            if (name == t.name) numbers.push_back(t.type), known = true;
        // On failure `numbers` may already hold some types; the caller then drops the whole rule.
        if (!known || numbers.size() > VERSION_NUMBERS_MAX) return false;
        start = dot + 1;
    }
    return true;
}

constexpr char VERSION_KEY_PREFIX[] = "version:";

// "+N:L" or "-N:L": the version starts N bytes after (before) the match
// and has at most L characters; "+N:u8.u8" and the like: numbers there;
// "version:KEY": the version resource's string KEY.
bool ParseVersion(const std::string& text, VersionField& version, std::string& problem) {
    if (text.empty()) return true;
    // Only the prefix is compared in lower case. The key is cut from the original text and keeps
    // its case; `sizeof` counts the terminating NUL, hence the - 1.
    if (Lower(text).rfind(VERSION_KEY_PREFIX, 0) == 0) {
        version.key = text.substr(sizeof VERSION_KEY_PREFIX - 1);
        if (version.key.empty()) return problem = "version: needs a key", false;
        return true;
    }
    size_t colon = text.find(':');
    uint64_t from = 0, length = 0;
    // The character after the colon decides the form: a digit means a length, anything else a list
    // of number types. "+9:8" gives from 9 and length 8; "+4:u8.u8" gives from 4, two numbers and
    // a length left at 0.
    bool numbers = colon != std::string::npos && colon + 1 < text.size() &&
                   !std::isdigit(static_cast<unsigned char>(text[colon + 1]));
    if ((text[0] != '+' && text[0] != '-') || colon == std::string::npos ||
        !ParseSize(text.substr(1, colon - 1), from) ||
        !(numbers ? ParseNumbers(text.substr(colon + 1), version.numbers)
                  : ParseSize(text.substr(colon + 1), length)))
        return problem =
                   "bad version field " + text + " (want +N:LENGTH, -N:LENGTH or +N:u8.le16...)",
               false;
    // Checked while `from` is still unsigned, so that the casts below cannot overflow or cut a
    // value.
    if (from > uint64_t(VERSION_REACH) ||
        (!numbers && (length == 0 || length > VERSION_LENGTH_MAX)))
        return problem = "version field out of range: " + text, false;
    version.from = text[0] == '-' ? -static_cast<int64_t>(from) : static_cast<int64_t>(from);
    version.length = static_cast<uint32_t>(length);
    return true;
}

// The byte-order marks a rules file may start with.
constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr char UTF16_LITTLE_MARK[] = "\xFF\xFE";
constexpr char UTF16_BIG_MARK[] = "\xFE\xFF";
constexpr char16_t REPLACEMENT = 0xFFFD;  // for a unit that is no character

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// UTF-16 after its mark, as UTF-8; an unpaired surrogate or an odd last
// byte becomes U+FFFD.
std::string Utf16FileToUtf8(const std::string& bytes, bool bigEndian) {
    std::u16string units;
    // Skips the two bytes of the mark.
    size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
    }
    // `i` is still inside the text only when one byte was left without a partner.
    if (i < bytes.size()) units += REPLACEMENT;
    return Utf16ToUtf8(units);
}

// A rules file's text as UTF-8. A file that starts with a character and a
// NUL, or a NUL and a character, is UTF-16 without the mark that would say
// its byte order: refused rather than guessed.
bool RulesText(const std::string& bytes, std::string& text, std::string& problem) {
    if (StartsWith(bytes, UTF8_MARK))
        text = bytes.substr(sizeof UTF8_MARK - 1);
    else if (StartsWith(bytes, UTF16_LITTLE_MARK))
        text = Utf16FileToUtf8(bytes, false);
    else if (StartsWith(bytes, UTF16_BIG_MARK))
        text = Utf16FileToUtf8(bytes, true);
    else if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0'))
        return problem = "UTF-16 without a byte-order mark (save it as UTF-8)", false;
    else
        text = bytes;
    return true;
}

// The places that need nothing but the file's own bytes, and so the ones a format row may use.
bool IsFilePlace(PlaceKind kind) {
    return kind == PlaceKind::Head || kind == PlaceKind::Tail || kind == PlaceKind::FileOffset;
}

// A place and its pattern: the mark of a rule or of one of its "and" rows.
bool ParseMark(const std::string& where, const std::string& bytes, RuleKind kind, Rule& rule,
               std::string& problem) {
    if (!ParsePlace(where, rule.place, problem)) return false;
    if (!ParsePattern(bytes, rule.pattern, problem)) return false;
    PlaceKind place = rule.place.kind;
    // These two places have no data to search, so a pattern on them is refused. The other presence
    // places may have one: with a pattern their data is searched, without one the name alone is
    // the mark.
    bool byName = place == PlaceKind::Import || place == PlaceKind::DotNetType;
    bool presence = byName || place == PlaceKind::Section || place == PlaceKind::Resource ||
                    place == PlaceKind::VersionText || place == PlaceKind::DotNetAttribute ||
                    place == PlaceKind::DotNetResource;
    if (rule.pattern.size() == 0 && !presence)
        return problem =
                   "empty pattern (only sections, imports, resources, version strings and .NET "
                   "names match by presence)",
               false;
    if (byName && rule.pattern.size() != 0)
        return problem = place == PlaceKind::Import ? "an import matches by presence: no pattern"
                                                    : "a .NET type matches by presence: no pattern",
               false;
    // `kind` is passed separately because an "and" row has none of its own; it gets its rule's, so
    // the rows of a format rule are held to file places too.
    if (kind == RuleKind::Format && !IsFilePlace(place))
        return problem = "a format row looks at the file only: head, tail or at", false;
    return true;
}

// A name is text, in UTF-8 as the rules file is, with no control character.
bool PrintableName(const std::string& name) {
    for (size_t at = 0; at < name.size();) {
        size_t length = Utf8SequenceLength(name, at);
        if (length == 0) return false;
        char32_t code = Utf8CodePoint(name, at, length);
        // Besides the controls below 0x20 this refuses DEL (0x7F) and the range 0x80 to 0x9F.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
        at += length;
    }
    return true;
}

bool ParseRule(const std::string& line, Rule& rule, std::string& problem) {
    // Comes before the split, so an overlong line is never taken apart whole.
    if (line.size() > RULE_LINE_MAX) return problem = "line too long", false;
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() < FIELD_COUNT - 1 || fields.size() > FIELD_COUNT)
        return problem =
                   "want 4 or 5 fields separated by |: kind | name | where | pattern | version",
               false;
    if (!ParseKind(fields[0], rule.kind)) return problem = "unknown kind " + fields[0], false;
    rule.name = fields[1];
    // The limit depends on the kind, so the kind has to be parsed first. It counts bytes, not
    // characters: a name in a multi-byte script reaches it sooner.
    size_t nameMax = rule.kind == RuleKind::Format ? FORMAT_NAME_MAX : RULE_NAME_MAX;
    if (rule.name.empty() || rule.name.size() > nameMax)
        return problem = "name empty or longer than " + std::to_string(nameMax), false;
    if (!PrintableName(rule.name)) return problem = "name not printable UTF-8", false;
    if (!ParseMark(fields[2], fields[3], rule.kind, rule, problem)) return false;
    return ParseVersion(fields.size() == FIELD_COUNT ? fields[4] : "", rule.version, problem);
}

constexpr char CONDITION_KIND[] = "and";
constexpr size_t CONDITION_FIELDS = 3;

bool IsCondition(const std::string& line) { return Lower(SplitFields(line)[0]) == CONDITION_KIND; }

// "and | where | pattern": a mark the rule before it needs as well.
bool ParseCondition(const std::string& line, Rule& rule, std::string& problem) {
    if (line.size() > RULE_LINE_MAX) return problem = "line too long", false;
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() != CONDITION_FIELDS)
        return problem = "want 3 fields separated by |: and | where | pattern", false;
    // Parsed into a rule of its own and appended only when complete; of its fields, just the place
    // and pattern are filled.
    Rule condition;
    if (!ParseMark(fields[1], fields[2], rule.kind, condition, problem)) return false;
    rule.conditions.push_back(std::move(condition));
    return true;
}

// The problem line of a rule that is skipped: "rule "NAME" (ORIGIN line
// N) skipped: why". The rules are parsed once for every scan, so their
// problems are cut to fit a line whatever the scan's texts.
std::string SkippedRule(const std::string& name, const std::string& origin, size_t number,
                        const std::string& problem) {
    std::string named =
        name.empty() ? "" : " \"" + Printable(TextPolicy::Cut, name, RULE_NAME_MAX) + "\"";
    return "rule" + named + " (" + origin + " line " + std::to_string(number) +
           ") skipped: " + Printable(TextPolicy::Cut, problem, 80);
}

// The name field of a rule's line, as far as it has one.
std::string NameField(const std::string& line) {
    // The line may have been refused for its length, so no more than the permitted length is
    // split.
    std::vector<std::string> fields = SplitFields(line.substr(0, RULE_LINE_MAX));
    return fields.size() > 1 ? fields[1] : "";
}

// The rules of a text as they are read, each with its "and" rows: a rule
// goes to the set only once its rows are read and all of them parsed, so
// that a broken row never leaves its rule matching more than it says.
struct Assembly {
    // A reference: the set must outlive the assembly.
    RuleSet& set;
    std::string origin;
    Rule pending;
    bool hasPending = false;
    bool skipping = false;  // the rule before was skipped: so are its rows

    // Commits the pending rule, if there is one, to the list for its kind. Safe to call with
    // nothing pending, as happens before the first rule.
    void Flush() {
        if (hasPending)
            (pending.kind == RuleKind::Format ? set.formats : set.rules)
                .push_back(std::move(pending));
        hasPending = false;
        skipping = false;
    }
    // Also drops the pending rule, which is how a broken "and" row takes its rule with it. Rows
    // that follow are passed over without a further problem, so one rule gives one problem.
    void Skip(const std::string& name, size_t number, const std::string& problem) {
        set.problems.push_back(SkippedRule(name, origin, number, problem));
        hasPending = false;
        skipping = true;
    }
    void Take(const std::string& line, size_t number) {
        std::string problem;
        if (!IsCondition(line)) {
            // A new rule line means the rule before has all its rows. It is committed before this
            // line is parsed, so a failure here cannot drop it.
            Flush();
            Rule rule;
            if (!ParseRule(line, rule, problem)) return Skip(NameField(line), number, problem);
            rule.origin = origin;
            rule.line = number;
            pending = std::move(rule);
            hasPending = true;
        } else if (skipping) {
            return;
        } else if (!hasPending) {
            // Also sets `skipping`, so a run of stray "and" rows is reported once.
            Skip("", number, "an and row follows no rule");
        } else if (!ParseCondition(line, pending, problem)) {
            Skip(pending.name, number, problem);
        }
    }
};

}  // namespace

RuleSet ParseRules(const std::string& bytes, const std::string& origin) {
    RuleSet set;
    std::string text, problem;
    // Text that cannot be decoded gives an empty set with a single problem, not an error to the
    // caller.
    if (!RulesText(bytes, text, problem)) {
        set.problems.push_back(origin + " not read: " + problem);
        return set;
    }
    Assembly assembly{set, origin, {}, false, false};
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are passed over, so the numbers agree with what
        // an editor shows.
        ++number;
        // These lines never reach the assembly, so they may stand between a rule and its "and"
        // rows without parting them. The line is already trimmed, so an indented "#" counts as
        // well.
        if (line.empty() || line[0] == '#') continue;
        assembly.Take(line, number);
    }
    // No rule line follows the last rule to commit it; without this call it would be lost.
    assembly.Flush();
    return set;
}

}  // namespace qvrc
