// XML and HTML by their prologue and root element: the XML declaration's
// version and encoding, comments, processing instructions and a document
// type skipped, then the root element names the kind (SVG, OpenStreetMap,
// property lists, the vocabularies of xml_vocabularies.cpp, XHTML; HTML by
// its document type or root). XML without a declaration needs its root
// element closed at the end of the text.
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/markup.h"
#include "formats/documents/xml_vocabularies.h"

namespace qvrc {
namespace {

constexpr size_t NAME_LIMIT = 40;
constexpr size_t TITLE_LIMIT = 60;
// Only this many bytes from the start are lower-cased and searched for the title; a title not
// closed within them is left out.
constexpr size_t TITLE_SEARCH = 16 * 1024;

// Whether the text ends with the root's end tag (or the root is empty).
bool RootClosedAtEnd(const std::string& text, const Prologue& p) {
    size_t last = text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || text[last] != '>') return false;
    std::string endTag = "</" + p.root;
    size_t at = text.rfind(endTag);
    // Only blanks may stand between the end tag's name and the last '>', so "</note >" closes
    // "note" but "</notes>" does not. For an empty root it is enough that the text ends in '>'.
    return (at != std::string::npos &&
            text.find_first_not_of(" \t\r\n", at + endTag.size()) == last) ||
           p.rootClosed;
}

// `name="value"` pairs and blanks, and at most a final '/': a start tag.
bool WellFormedAttributes(const std::string& attributes) {
    // Each pass takes one pair and moves past its closing quote. Words in angle brackets, such as
    // `<see below>`, fail for want of an '='. No attributes at all is well formed.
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

// HTML's title, its element named in any case.
void Title(const TextSample& sample, Report& report) {
    std::string head = Lower(sample.text.substr(0, TITLE_SEARCH));
    Element title = FindElement(head, "title");
    std::string shown = ElementText(report.texts, sample.text, title, sample.coding, TITLE_LIMIT);
    if (!shown.empty()) report.Add(LineKind::Title, Quoted(shown));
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
        name += ", " + Plural(CountElements(sample.text, "node"), "node") + ", " +
                Plural(CountElements(sample.text, "way"), "way") + ", " +
                Plural(CountElements(sample.text, "relation"), "relation");
    if (!generator.empty())
        report.Add(LineKind::Generator,
                   Quoted(FileText(report.texts, generator, sample.coding, NAME_LIMIT)));
    return name;
}

std::string HtmlName(const TextSample& sample, const Prologue& p, Report& report) {
    Title(sample, report);
    bool xhtml = p.declared || Attribute(p.attributes, "xmlns").find("xhtml") != std::string::npos;
    return xhtml ? "XHTML document" : "HTML document";
}

// How the document's own bytes hold its names: as the text recogniser found
// them, or, for 8-bit text, the Latin code pages its declaration may name.
TextCoding DeclaredCoding(const TextSample& sample, const Prologue& p) {
    if (sample.coding != TextCoding::Ascii) return sample.coding;
    std::string declared = Lower(p.encoding);
    if (declared == "iso-8859-1" || declared == "latin1") return TextCoding::Latin1;
    if (declared == "windows-1252" || declared == "cp1252") return TextCoding::Windows1252;
    return TextCoding::Ascii;
}

}  // namespace

std::string MarkupTextName(const TextSample& given, Report& report, TextName& found) {
    Prologue p;
    if (!ReadPrologue(given.text, p)) return "";
    TextSample sample{given.text, given.complete, DeclaredCoding(given, p)};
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
    if (std::string name = XmlVocabularyName(sample, p, report); !name.empty()) return name;
    std::string name = "XML";
    if (!p.version.empty()) name += " " + Printable(report.texts, p.version, 8);
    name += " document";
    if (!p.root.empty())
        name +=
            ", root element " + Quoted(FileText(report.texts, p.root, sample.coding, NAME_LIMIT));
    if (!p.encoding.empty()) declaredEncoding = p.encoding;
    return name;
}

}  // namespace qvrc
