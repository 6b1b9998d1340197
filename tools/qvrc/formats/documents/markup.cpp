#include "formats/documents/markup.h"

#include <algorithm>
#include <cctype>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/unicode.h"

namespace qvrc {
namespace {

constexpr char BLANKS[] = " \t\r\n";

bool StartsWithNoCase(const std::string& text, size_t at, const std::string& word) {
    return text.size() - std::min(at, text.size()) >= word.size() &&
           Lower(text.substr(at, word.size())) == Lower(word);
}

// Past what may come before the root: blanks, comments, processing
// instructions, the document type (with an internal subset).
bool SkipMisc(const std::string& text, size_t& at, Prologue& p) {
    for (;;) {
        at = text.find_first_not_of(BLANKS, at);
        if (at == std::string::npos) return false;
        size_t end;
        if (text.compare(at, 4, "<!--") == 0)
            end = text.find("-->", at + 4), end += end == std::string::npos ? 0 : 3;
        else if (text.compare(at, 2, "<?") == 0)
            end = text.find("?>", at + 2), end += end == std::string::npos ? 0 : 2;
        else if (StartsWithNoCase(text, at, "<!DOCTYPE")) {
            size_t name = text.find_first_not_of(BLANKS, at + 9), nameEnd = name;
            while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
            if (name != std::string::npos) p.doctype = text.substr(name, nameEnd - name);
            size_t subset = text.find('[', at), close = text.find('>', at);
            end = subset != std::string::npos && subset < close ? text.find("]", subset) : at;
            end = end == std::string::npos ? end : text.find('>', end);
            end += end == std::string::npos ? 0 : 1;
        } else {
            return true;
        }
        if (end == std::string::npos) return false;
        at = end;
    }
}

// XML's five entities and character references as what they stand for;
// a character beyond ASCII only where the text is UTF-8, so that its
// bytes are of one encoding. Anything else stays as written.
std::string Unescaped(const std::string& text, TextCoding coding) {
    constexpr size_t REFERENCE_LIMIT = 10;  // "&#x10FFFF;"
    static const std::pair<const char*, char> NAMED[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (end == std::string::npos || end - i > REFERENCE_LIMIT || end == i + 1) {
            out += text[i];
            continue;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        char32_t code = 0;
        for (const auto& [entity, character] : NAMED)
            if (name == entity) code = static_cast<unsigned char>(character);
        bool hex = name.size() > 2 && name[1] == 'x';
        if (name[0] == '#' &&
            name.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", hex ? 2 : 1) ==
                std::string::npos &&
            name.size() > (hex ? 2u : 1u))
            code =
                static_cast<char32_t>(std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10));
        bool character = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!character || (code >= 0x80 && coding != TextCoding::Utf8)) {
            out += text[i];
            continue;
        }
        AppendUtf8(code, out);
        i = end;
    }
    return out;
}

size_t NameEnd(const std::string& text, size_t at) {
    while (at < text.size() && IsNameChar(text[at])) ++at;
    return at;
}

}  // namespace

bool IsNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':' || u >= 0x80;
}

std::string Attribute(const std::string& attributes, const std::string& name) {
    for (size_t at = attributes.find(name); at != std::string::npos;
         at = attributes.find(name, at + 1)) {
        if (at > 0 && IsNameChar(attributes[at - 1])) continue;
        size_t equals = attributes.find_first_not_of(BLANKS, at + name.size());
        if (equals == std::string::npos || attributes[equals] != '=') continue;
        size_t quote = attributes.find_first_not_of(BLANKS, equals + 1);
        if (quote == std::string::npos || (attributes[quote] != '"' && attributes[quote] != '\''))
            continue;
        size_t end = attributes.find(attributes[quote], quote + 1);
        if (end == std::string::npos) return "";
        return attributes.substr(quote + 1, end - quote - 1);
    }
    return "";
}

bool ReadPrologue(const std::string& text, Prologue& p) {
    size_t at = text.find_first_not_of(BLANKS);
    if (at == std::string::npos || text[at] != '<') return false;
    if (text.compare(at, 6, "<?xml ") == 0 || text.compare(at, 6, "<?xml\t") == 0) {
        size_t end = text.find("?>", at);
        if (end == std::string::npos) return false;
        std::string declaration = text.substr(at + 5, end - at - 5);
        p.declared = true;
        p.version = Attribute(declaration, "version");
        p.encoding = Attribute(declaration, "encoding");
        at = end + 2;
    }
    if (!SkipMisc(text, at, p) || text[at] != '<') return p.declared || !p.doctype.empty();
    size_t name = at + 1, nameEnd = NameEnd(text, name);
    if (nameEnd == name) return p.declared;
    p.root = text.substr(name, nameEnd - name);
    size_t close = text.find('>', nameEnd);
    p.attributes =
        text.substr(nameEnd, close == std::string::npos ? std::string::npos : close - nameEnd);
    p.rootClosed = close != std::string::npos && close > 0 && text[close - 1] == '/';
    return true;
}

std::string LocalName(const std::string& name) {
    size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string Prefix(const std::string& name) {
    size_t colon = name.find(':');
    return colon == std::string::npos ? "" : name.substr(0, colon);
}

std::string RootNamespace(const Prologue& p) {
    std::string prefix = Prefix(p.root);
    return Attribute(p.attributes, prefix.empty() ? "xmlns" : "xmlns:" + prefix);
}

size_t CountElements(const std::string& text, const std::string& name, bool anyPrefix) {
    size_t count = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = NameEnd(text, at + 1);
        if (end == at + 1 || end >= text.size()) continue;
        std::string tag = text.substr(at + 1, end - at - 1);
        count += tag == name || (anyPrefix && LocalName(tag) == name);
    }
    return count;
}

Element FindElement(const std::string& text, const std::string& name, size_t from) {
    Element element;
    std::string start = "<" + name, finish = "</" + name;
    for (size_t at = text.find(start, from); at != std::string::npos;
         at = text.find(start, at + 1)) {
        size_t after = at + start.size();
        if (after >= text.size() || IsNameChar(text[after])) continue;
        size_t close = text.find('>', after);
        if (close == std::string::npos) break;
        if (text[close - 1] == '/') continue;  // empty: no text
        size_t end = text.find(finish, close);
        if (end != std::string::npos) element = {at, close + 1, end};
        break;
    }
    return element;
}

std::string ElementText(TextPolicy texts, const std::string& text, const Element& element,
                        TextCoding coding, size_t limit) {
    if (!element.Found()) return "";
    std::string value;
    for (size_t i = element.content; i < element.end; ++i) {
        char c = std::string(BLANKS).find(text[i]) != std::string::npos ? ' ' : text[i];
        if (c != ' ' || (!value.empty() && value.back() != ' ')) value += c;
    }
    return FileText(texts, Trimmed(Unescaped(value, coding)), coding, limit);
}

}  // namespace qvrc
