// XML and HTML by their prologue and root element: the XML declaration's
// version and encoding, comments, processing instructions and a document
// type skipped, then the root element names the kind (SVG, OpenStreetMap,
// property lists, XHTML; HTML by its document type or root). XML without a
// declaration needs its root element closed at the end of the text.
#include <algorithm>
#include <cctype>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr size_t NAME_LIMIT = 40;
constexpr size_t TITLE_LIMIT = 60;
constexpr size_t TITLE_SEARCH = 16 * 1024;

struct Prologue {
    bool declared = false;
    std::string version, encoding, doctype;
    std::string root, attributes;  // the root's start tag, up to its '>'
    bool rootClosed = false;       // "<root .../>"
};

bool IsNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':' || u >= 0x80;
}

bool StartsWithNoCase(const std::string& text, size_t at, const std::string& word) {
    return text.size() - std::min(at, text.size()) >= word.size() &&
           Lower(text.substr(at, word.size())) == Lower(word);
}

// The value of `name="..."` (or single quotes) in an element's attributes.
std::string Attribute(const std::string& attributes, const std::string& name) {
    for (size_t at = attributes.find(name); at != std::string::npos;
         at = attributes.find(name, at + 1)) {
        if (at > 0 && IsNameChar(attributes[at - 1])) continue;
        size_t equals = attributes.find_first_not_of(" \t\r\n", at + name.size());
        if (equals == std::string::npos || attributes[equals] != '=') continue;
        size_t quote = attributes.find_first_not_of(" \t\r\n", equals + 1);
        if (quote == std::string::npos || (attributes[quote] != '"' && attributes[quote] != '\''))
            continue;
        size_t end = attributes.find(attributes[quote], quote + 1);
        if (end == std::string::npos) return "";
        return attributes.substr(quote + 1, end - quote - 1);
    }
    return "";
}

// Past what may come before the root: blanks, comments, processing
// instructions, the document type (with an internal subset).
bool SkipMisc(const std::string& text, size_t& at, Prologue& p) {
    for (;;) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) return false;
        size_t end;
        if (text.compare(at, 4, "<!--") == 0)
            end = text.find("-->", at + 4), end += end == std::string::npos ? 0 : 3;
        else if (text.compare(at, 2, "<?") == 0)
            end = text.find("?>", at + 2), end += end == std::string::npos ? 0 : 2;
        else if (StartsWithNoCase(text, at, "<!DOCTYPE")) {
            size_t name = text.find_first_not_of(" \t\r\n", at + 9), nameEnd = name;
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

bool ReadPrologue(const std::string& text, Prologue& p) {
    size_t at = text.find_first_not_of(" \t\r\n");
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
    size_t name = at + 1, nameEnd = name;
    while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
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

// Whether the text ends with the root's end tag (or the root is empty).
bool RootClosedAtEnd(const std::string& text, const Prologue& p) {
    size_t last = text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || text[last] != '>') return false;
    std::string endTag = "</" + p.root;
    size_t at = text.rfind(endTag);
    return (at != std::string::npos &&
            text.find_first_not_of(" \t\r\n", at + endTag.size()) == last) ||
           p.rootClosed;
}

// `name="value"` pairs and blanks, and at most a final '/': a start tag.
bool WellFormedAttributes(const std::string& attributes) {
    size_t at = 0;
    for (;;) {
        at = attributes.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || (attributes[at] == '/' && at + 1 == attributes.size()))
            return true;
        size_t name = at;
        while (at < attributes.size() && IsNameChar(attributes[at])) ++at;
        if (at == name) return false;
        at = attributes.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || attributes[at] != '=') return false;
        at = attributes.find_first_not_of(" \t\r\n", at + 1);
        if (at == std::string::npos || (attributes[at] != '"' && attributes[at] != '\''))
            return false;
        at = attributes.find(attributes[at], at + 1);
        if (at == std::string::npos) return false;
        ++at;
    }
}

size_t CountTags(const std::string& text, const std::string& name) {
    size_t count = 0;
    for (size_t at = text.find("<" + name); at != std::string::npos;
         at = text.find("<" + name, at + 1))
        count += at + name.size() + 1 < text.size() && !IsNameChar(text[at + name.size() + 1]);
    return count;
}

void Title(const std::string& text, Report& report) {
    std::string head = Lower(text.substr(0, TITLE_SEARCH));
    size_t open = head.find("<title"),
           start = open == std::string::npos ? open : head.find('>', open);
    size_t end = start == std::string::npos ? start : head.find("</title", start);
    if (end == std::string::npos) return;
    std::string title;
    for (size_t i = start + 1; i < end; ++i) {
        char c = text[i] == '\n' || text[i] == '\r' || text[i] == '\t' ? ' ' : text[i];
        if (c != ' ' || (!title.empty() && title.back() != ' ')) title += c;
    }
    title = Trimmed(title);
    if (!title.empty())
        report.Add(LineKind::Title, Quoted(Printable(report.texts, title, TITLE_LIMIT)));
}

std::string SvgName(TextPolicy texts, const Prologue& p) {
    std::string name = "SVG image";
    std::string width = Attribute(p.attributes, "width"),
                height = Attribute(p.attributes, "height");
    std::string view = Attribute(p.attributes, "viewBox");
    if (!width.empty() && !height.empty())
        name += ", " + Printable(texts, width, 12) + " x " + Printable(texts, height, 12);
    else if (!view.empty())
        name += ", view box " + Printable(texts, view, 32);
    return name;
}

std::string OsmName(const TextSample& sample, const Prologue& p, Report& report) {
    std::string name = "OpenStreetMap XML data";
    std::string version = Attribute(p.attributes, "version"),
                generator = Attribute(p.attributes, "generator");
    if (!version.empty()) name += ", version " + Printable(report.texts, version, 8);
    if (sample.complete)
        name += ", " + Plural(CountTags(sample.text, "node"), "node") + ", " +
                Plural(CountTags(sample.text, "way"), "way") + ", " +
                Plural(CountTags(sample.text, "relation"), "relation");
    if (!generator.empty())
        report.Add(LineKind::Generator, Quoted(Printable(report.texts, generator, NAME_LIMIT)));
    return name;
}

std::string HtmlName(const TextSample& sample, const Prologue& p, Report& report) {
    Title(sample.text, report);
    bool xhtml = p.declared || Attribute(p.attributes, "xmlns").find("xhtml") != std::string::npos;
    return xhtml ? "XHTML document" : "HTML document";
}

}  // namespace

std::string MarkupTextName(const TextSample& sample, Report& report, TextName& found) {
    Prologue p;
    if (!ReadPrologue(sample.text, p)) return "";
    std::string root = LocalName(p.root);
    if (Lower(p.doctype) == "html" || Lower(root) == "html") return HtmlName(sample, p, report);
    if (!p.declared && (p.root.empty() || !WellFormedAttributes(p.attributes) ||
                        (sample.complete && !RootClosedAtEnd(sample.text, p))))
        return "";
    std::string& declaredEncoding = found.declaredEncoding;
    found.saysUtf8 = p.encoding.empty() || Lower(p.encoding) == "utf-8";
    if (!found.saysUtf8) declaredEncoding = p.encoding;
    if (root == "svg") return SvgName(report.texts, p);
    if (root == "osm") return OsmName(sample, p, report);
    if (root == "plist") return "property list (XML)";
    std::string name = "XML";
    if (!p.version.empty()) name += " " + Printable(report.texts, p.version, 8);
    name += " document";
    if (!p.root.empty())
        name += ", root element " + Quoted(Printable(report.texts, p.root, NAME_LIMIT));
    if (!p.encoding.empty()) declaredEncoding = p.encoding;
    return name;
}

}  // namespace qvrc
