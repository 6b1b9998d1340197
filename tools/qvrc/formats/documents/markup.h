// The pieces of XML and HTML that the markup namers read: the prologue up
// to the root element's start tag, attributes, elements and their text.
// Searches, not a parser: enough to name a document by its root and to
// read a few values near its start.
#pragma once

#include <cstddef>
#include <string>

#include "fields/text_encoding.h"

namespace qvrc {

struct Prologue {
    bool declared = false;
    std::string version, encoding, doctype;
    std::string root, attributes;  // the root's start tag, up to its '>'
    bool rootClosed = false;       // "<root .../>"
};

bool IsNameChar(char c);
// The XML declaration, comments, processing instructions and the document
// type, up to the root's start tag; false when the text is no markup.
bool ReadPrologue(const std::string& text, Prologue& p);
// The value of `name="..."` (or single quotes) in an element's attributes.
std::string Attribute(const std::string& attributes, const std::string& name);
// "svg" of "svg:svg"; the prefix, "svg", of it.
std::string LocalName(const std::string& name);
std::string Prefix(const std::string& name);
// The namespace the root element is in, as declared on it ("" for none).
std::string RootNamespace(const Prologue& p);

// Start tags named `name` exactly ("gml:featureMember"), or, with
// `anyPrefix`, with that local name whatever their prefix.
size_t CountElements(const std::string& text, const std::string& name, bool anyPrefix = false);

// Where an element's start tag and text lie in the text: [tag, content)
// holds its attributes, [content, end) its text.
struct Element {
    size_t tag = std::string::npos, content = 0, end = 0;
    bool Found() const { return tag != std::string::npos; }
};
// The first element named `name` (exactly) from `from` on, with its text
// up to its end tag; not found when it has none.
Element FindElement(const std::string& text, const std::string& name, size_t from = 0);
// Its text, blanks and line ends made single spaces, entities and
// character references as what they stand for, trimmed, shown in the
// output's code page as `coding` says (FileText).
std::string ElementText(TextPolicy texts, const std::string& text, const Element& element,
                        TextCoding coding, size_t limit);

}  // namespace qvrc
