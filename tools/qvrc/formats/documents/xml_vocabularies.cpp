/*
 * Names an XML document by its root element and namespace, looked up in a table of vocabularies.
 * The first row that fits supplies a base name and a function, which extends or replaces that name
 * and may add title and generator lines. These functions read the sample, the prologue and a
 * report through one shared Document. A function may still turn the document down, and the search
 * then goes on with the next row. Report lines reach the caller's report once a row has been
 * accepted.
 */
#include "formats/documents/xml_vocabularies.h"

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {
namespace {

constexpr size_t VALUE_LIMIT = 24;
constexpr size_t NAME_LIMIT = 60;

constexpr char RDF_NAMESPACE[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char OWL_NAMESPACE[] = "http://www.w3.org/2002/07/owl#";
constexpr char RSS_1_NAMESPACE[] = "http://purl.org/rss/1.0/";
// Compared as a prefix, so the longer namespace of version 3.2 matches it too.
constexpr char GML_NAMESPACE[] = "http://www.opengis.net/gml";

// What a details function works with. It holds references, so it must not outlive the call that
// made it; `report` is the temporary one of XmlVocabularyName, not its caller's.
struct Document {
    const TextSample& sample;
    const Prologue& p;
    Report& report;

    // The piece brings its own leading comma and is empty when the attribute is missing, so calls
    // can be chained with + in any mix.
    std::string RootValue(const char* attribute, const char* label) const {
        std::string value = Attribute(p.attributes, attribute);
        if (value.empty()) return "";
        return std::string(", ") + label + " " +
               FileText(report.texts, value, sample.coding, VALUE_LIMIT);
    }
    // ", 2 waypoints", when the whole document is read.
    std::string Count(const char* element, const char* noun) const {
        // A count over a sample cut short would be too low, so none is given. A zero in a complete
        // document is still stated.
        if (!sample.complete) return "";
        return ", " + Plural(CountElements(sample.text, element, true), noun);
    }
    std::string Text(const Element& element) const {
        return ElementText(report.texts, sample.text, element, sample.coding, NAME_LIMIT);
    }
    void Line(LineKind kind, const std::string& value) const {
        // An empty value adds no line, which spares the callers a check for a missing title or
        // generator.
        if (!value.empty()) report.Add(kind, Quoted(value));
    }
    // The text of the first `element`, if it comes before the first `before`.
    Element Before(const std::string& element, const std::string& before) const {
        // Both searches start at the top of the sample and their offsets are compared. In a feed
        // with no title of its own, the first "title" lies inside an entry, past `limit`, and an
        // empty Element is returned instead of that entry's title. Without any `before` in the
        // sample there is no limit.
        Element found = FindElement(sample.text, element);
        size_t limit = sample.text.find("<" + before);
        return found.Found() && (limit == std::string::npos || found.tag < limit) ? found
                                                                                  : Element();
    }
    // The text of the first <metadata> whose `key` attribute is `value`.
    std::string Metadata(const char* key, const char* value) const {
        // Resuming at e.end moves the search past the element just read. The slice from e.tag to
        // e.content is the start tag, so the attribute is not sought in the element's text. The
        // first match ends the search, even if its text is empty.
        for (Element e = FindElement(sample.text, "metadata"); e.Found();
             e = FindElement(sample.text, "metadata", e.end))
            if (Attribute(sample.text.substr(e.tag, e.content - e.tag), key) == value)
                return Text(e);
        return "";
    }
    // Whether the root declares a namespace that starts with `uri`.
    bool Declares(const char* uri) const {
        const std::string& a = p.attributes;
        for (size_t at = a.find("xmlns"); at != std::string::npos; at = a.find("xmlns", at + 1)) {
            // Skips an "xmlns" that is the tail of a longer attribute name.
            if (at > 0 && IsNameChar(a[at - 1])) continue;
            // Takes in the rest of the name, so that the lookup below is for the declaration found
            // here and not for the plain "xmlns".
            size_t end = at;
            while (end < a.size() && IsNameChar(a[end])) ++end;
            // rfind with position 0 can match at the start alone, which makes it a prefix test.
            if (Attribute(a, a.substr(at, end - at)).rfind(uri, 0) == 0) return true;
        }
        return false;
    }
};

// What each vocabulary adds to its name; false when the document is not of
// it after all.
using Details = bool (*)(const Document& d, std::string& line);

bool Collada(const Document& d, std::string& line) {
    line += d.RootValue("version", "version");
    // The tool is taken from the first such element anywhere in the sample.
    d.Line(LineKind::Generator, d.Text(FindElement(d.sample.text, "authoring_tool")));
    return true;
}

bool X3d(const Document& d, std::string& line) {
    line += d.RootValue("version", "version") + d.RootValue("profile", "profile");
    return true;
}

bool ThreeMfModel(const Document& d, std::string& line) {
    line += d.RootValue("unit", "unit");
    // 3MF keys its metadata by "name", where AMF below uses "type".
    d.Line(LineKind::Generator, d.Metadata("name", "Application"));
    return true;
}

bool Amf(const Document& d, std::string& line) {
    line += d.RootValue("version", "version") + d.RootValue("unit", "unit");
    d.Line(LineKind::Generator, d.Metadata("type", "producer"));
    return true;
}

bool Gpx(const Document& d, std::string& line) {
    // A complete file gives all three counts, as in ", version 1.1, 2 waypoints, 0 routes, 1
    // track"; a cut sample gives the version alone.
    line += d.RootValue("version", "version") + d.Count("wpt", "waypoint") +
            d.Count("rte", "route") + d.Count("trk", "track");
    std::string creator = Attribute(d.p.attributes, "creator");
    d.Line(LineKind::Generator, FileText(d.report.texts, creator, d.sample.coding, NAME_LIMIT));
    return true;
}

bool Tcx(const Document& d, std::string& line) {
    line += d.Count("Activity", "activity") + d.Count("Course", "course");
    return true;
}

bool Kml(const Document& d, std::string& line) {
    line += d.Count("Placemark", "placemark");
    return true;
}

// GML by the namespace its root declares: any application's feature collection.
bool Gml(const Document& d, std::string& line) {
    // The table row sets no namespace, so every FeatureCollection root arrives here, and this test
    // alone decides whether it is GML.
    if (!d.Declares(GML_NAMESPACE)) return false;
    // The shorter namespace is a prefix of this one, so a 3.2 document passes both tests; other
    // versions go unstated.
    if (d.Declares("http://www.opengis.net/gml/3.2")) line += ", version 3.2";
    line += d.Count("featureMember", "feature member");
    return true;
}

bool Xliff(const Document& d, std::string& line) {
    line += d.RootValue("version", "version");
    Element file = FindElement(d.sample.text, "file");
    std::string tag =
        file.Found() ? d.sample.text.substr(file.tag, file.content - file.tag) : d.p.attributes;
    std::string from = Attribute(tag, "source-language"), to = Attribute(tag, "target-language");
    if (from.empty()) from = Attribute(tag, "srcLang"), to = Attribute(tag, "trgLang");  // 2.0
    // The two pieces read together as ", from en to de"; with no target language the line stops at
    // ", from en".
    if (!from.empty()) line += ", from " + Printable(d.report.texts, from, VALUE_LIMIT);
    if (!to.empty()) line += " to " + Printable(d.report.texts, to, VALUE_LIMIT);
    return true;
}

// RDF/XML holds an OWL ontology or an RSS 1.0 channel, by what it declares.
bool Rdf(const Document& d, std::string& line) {
    // Looks at the default namespace alone: RSS 1.0 declared under a prefix does not make the
    // document a feed.
    if (Attribute(d.p.attributes, "xmlns").rfind(RSS_1_NAMESPACE, 0) == 0) {
        // Assigns where most details functions append, here and for OWL below, so the row's own
        // "RDF/XML" is replaced in both cases that succeed.
        line = "RSS feed, version 1.0" + d.Count("item", "item");
        d.Line(LineKind::Title, d.Text(d.Before("title", "item")));
        return true;
    }
    // Declaring the OWL namespace is not enough, as other RDF may borrow its terms; an Ontology
    // element must be in the sample too. Other RDF is turned down and gets no name from this row.
    if (!d.Declares(OWL_NAMESPACE) || CountElements(d.sample.text, "Ontology", true) == 0)
        return false;
    line = "OWL ontology (RDF/XML)" + d.Count("Class", "class");
    return true;
}

bool OwlXml(const Document& d, std::string& line) {
    line += d.Count("Declaration", "declaration");
    return true;
}

bool Atom(const Document& d, std::string& line) {
    line += d.Count("entry", "entry");
    // Entries have titles of their own, so the feed's title is accepted only ahead of the first
    // entry.
    d.Line(LineKind::Title, d.Text(d.Before("title", "entry")));
    d.Line(LineKind::Generator, d.Text(d.Before("generator", "entry")));
    return true;
}

bool Rss(const Document& d, std::string& line) {
    line += d.RootValue("version", "version") + d.Count("item", "item");
    d.Line(LineKind::Title, d.Text(d.Before("title", "item")));
    d.Line(LineKind::Generator, d.Text(d.Before("generator", "item")));
    return true;
}

bool Xfdf(const Document& d, std::string& line) {
    line += d.Count("field", "field");
    return true;
}

// One row of the table. `root` must match exactly, including case. `name` is the starting value of
// the line handed to `details`, which is called without a null check and so must be set. A
// vocabulary with two unrelated namespaces, such as KML, takes two rows.
struct Vocabulary {
    const char* root;       // the root element's local name
    const char* nameSpace;  // the start of the namespace it is in; nullptr: any, or none
    const char* name;
    Details details;
};

// Each vocabulary's root and namespace, as its published schema gives them.
const Vocabulary VOCABULARIES[] = {
    {"COLLADA", "http://www.collada.org/", "COLLADA 3D model", Collada},
    {"X3D", nullptr, "X3D 3D model", X3d},
    {"model", "http://schemas.microsoft.com/3dmanufacturing/core/",
     "3MF 3D model (the package's model part)", ThreeMfModel},
    {"amf", nullptr, "AMF 3D model (additive manufacturing)", Amf},
    {"gpx", "http://www.topografix.com/GPX/", "GPX GPS data", Gpx},
    {"TrainingCenterDatabase", "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/",
     "TCX training data", Tcx},
    {"kml", "http://www.opengis.net/kml/", "KML geographic data", Kml},
    {"kml", "http://earth.google.com/kml/", "KML geographic data", Kml},
    {"FeatureCollection", nullptr, "GML geographic data", Gml},
    {"xliff", "urn:oasis:names:tc:xliff:document:", "XLIFF translation data", Xliff},
    {"RDF", RDF_NAMESPACE, "RDF/XML", Rdf},
    {"Ontology", OWL_NAMESPACE, "OWL ontology (OWL/XML)", OwlXml},
    {"feed", "http://www.w3.org/2005/Atom", "Atom feed", Atom},
    {"rss", nullptr, "RSS feed", Rss},
    {"xfdf", "http://ns.adobe.com/xfdf/", "XFDF form data (PDF forms)", Xfdf},
};

}  // namespace

// Returns the name without the encoding, or "" when no row accepts the document; in that case
// `report` is left as it was.
std::string XmlVocabularyName(const TextSample& sample, const Prologue& p, Report& report) {
    // The root is compared without its prefix, so rdf:RDF finds the row "RDF"; the namespace is
    // what tells apart equal local names.
    std::string root = LocalName(p.root), nameSpace = RootNamespace(p);
    for (const Vocabulary& v : VOCABULARIES) {
        // A null namespace skips the second test. Otherwise the row's value need only begin the
        // root's namespace: one ending in GPX/1/1 fits the row that stops at GPX/, whatever the
        // version.
        if (root != v.root || (v.nameSpace && nameSpace.rfind(v.nameSpace, 0) != 0)) continue;
        std::string line = v.name;
        // Collects the row's lines apart from the caller's, so that a row which turns the document
        // down leaves none behind. It shares `report.texts` with the caller's report.
        Report added(report.texts);
        if (!v.details(Document{sample, p, added}, line)) continue;
        report.Append(added);
        return line;
    }
    return "";
}

}  // namespace qvrc
