// JSON and JSON Lines: the text parsed by the grammar of RFC 8259, an
// object or an array at the top (a lone number or string says too little),
// its members counted; a sample cut by its end is JSON when all of it up to
// there is.
#include <string>

#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr int MAX_DEPTH = 256;  // deeper nesting is not taken for JSON

enum class Outcome { Valid, Invalid, CutShort };

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text_(text) {}

    // One value at the position; `count` of its members or elements.
    Outcome Value(size_t& count, int depth = 0) {
        count = 0;
        SkipBlanks();
        if (at_ >= text_.size()) return Outcome::CutShort;
        char c = text_[at_];
        if (c == '{' || c == '[') return Container(c == '{' ? '}' : ']', count, depth);
        if (c == '"') return String();
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        return Literal();
    }
    void SkipBlanks(bool newLines = true) {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || (newLines && text_[at_] == '\n')))
            ++at_;
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Current() const { return at_ < text_.size() ? text_[at_] : '\0'; }

private:
    Outcome Container(char close, size_t& count, int depth) {
        if (depth >= MAX_DEPTH) return Outcome::Invalid;
        ++at_;
        SkipBlanks();
        if (AtEnd()) return Outcome::CutShort;
        if (text_[at_] == close) return ++at_, Outcome::Valid;
        for (;;) {
            size_t inner;
            if (close == '}') {
                SkipBlanks();
                if (AtEnd()) return Outcome::CutShort;
                if (text_[at_] != '"') return Outcome::Invalid;
                if (Outcome key = String(); key != Outcome::Valid) return key;
                SkipBlanks();
                if (AtEnd()) return Outcome::CutShort;
                if (text_[at_++] != ':') return Outcome::Invalid;
            }
            if (Outcome value = Value(inner, depth + 1); value != Outcome::Valid) return value;
            ++count;
            SkipBlanks();
            if (AtEnd()) return Outcome::CutShort;
            char c = text_[at_++];
            if (c == close) return Outcome::Valid;
            if (c != ',') return Outcome::Invalid;
        }
    }
    Outcome String() {
        for (++at_; at_ < text_.size(); ++at_) {
            unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') return ++at_, Outcome::Valid;
            if (c < 0x20) return Outcome::Invalid;
            if (c == '\\') ++at_;
        }
        return Outcome::CutShort;
    }
    Outcome Number() {
        size_t start = at_;
        while (at_ < text_.size() &&
               std::string("+-0123456789.eE").find(text_[at_]) != std::string::npos)
            ++at_;
        if (at_ >= text_.size()) return Outcome::CutShort;
        return at_ > start && text_[at_ - 1] >= '0' && text_[at_ - 1] <= '9' ? Outcome::Valid
                                                                             : Outcome::Invalid;
    }
    Outcome Literal() {
        for (const char* word : {"true", "false", "null"}) {
            std::string literal = word;
            if (text_.compare(at_, literal.size(), literal) == 0)
                return at_ += literal.size(), Outcome::Valid;
            if (text_.size() - at_ < literal.size() &&
                literal.compare(0, text_.size() - at_, text_, at_) == 0)
                return Outcome::CutShort;
        }
        return Outcome::Invalid;
    }

    const std::string& text_;
    size_t at_ = 0;
};

std::string Shape(char open, size_t count, bool counted) {
    std::string shape = open == '{' ? "an object" : "an array";
    if (!counted) return shape;
    return shape + " of " + Plural(count, open == '{' ? "member" : "element");
}

// Values one per line after the first: JSON Lines when there are two at
// least, each an object or an array.
std::string Lines(JsonParser& parser, const TextSample& sample) {
    size_t records = 1, ignored;
    for (;;) {
        parser.SkipBlanks(false);
        if (parser.AtEnd()) break;
        if (parser.Current() != '\n') return "";
        parser.SkipBlanks();
        if (parser.AtEnd()) break;
        if (parser.Current() != '{' && parser.Current() != '[') return "";
        Outcome record = parser.Value(ignored);
        if (record == Outcome::CutShort && !sample.complete) return "JSON Lines data";
        if (record != Outcome::Valid) return "";
        ++records;
    }
    if (records < 2) return "";
    return sample.complete ? "JSON Lines data, " + Plural(records, "record") : "JSON Lines data";
}

}  // namespace

std::string JsonTextName(const TextSample& sample, Report&, TextName&) {
    JsonParser parser(sample.text);
    parser.SkipBlanks();
    char open = parser.Current();
    if (open != '{' && open != '[') return "";
    size_t count;
    Outcome outcome = parser.Value(count);
    if (outcome == Outcome::CutShort && !sample.complete)
        return "JSON data, " + Shape(open, 0, false);
    if (outcome != Outcome::Valid) return "";
    JsonParser lines = parser;  // just past the first value, where a second line would start
    parser.SkipBlanks();
    if (parser.AtEnd()) return "JSON data, " + Shape(open, count, sample.complete);
    return Lines(lines, sample);
}

}  // namespace qvrc
