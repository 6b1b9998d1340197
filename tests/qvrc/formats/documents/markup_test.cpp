// XML vocabularies named by their root element and namespace, as real
// tools write them, and 3MF packages by their parts; a root of the same
// name in another namespace stays plain XML.
#include <gtest/gtest.h>

#include "expect_lines.h"

namespace {

using fixtures::Text;

// Each row gives a fixture, its first line and one more expected line, or "" where the row asks
// for none. The tet.model and tet.3mf rows keep a bare model part apart from a whole package, and
// package.zip holds the other side: a ZIP archive that follows the packaging conventions but is
// not named 3MF. Zero counts are still printed, as in "0 routes, 0 tracks".
TEST(MarkupTest, VocabulariesAreNamedByTheirRootAndNamespace) {
    expect::ExpectNamedOnTheFirstLine({
        {"documents/tet.dae", "COLLADA 3D model, version 1.4.1, ASCII text",
         "generator: \"Assimp Exporter\""},
        {"documents/tet.x3d", "X3D 3D model, version 3.3, profile Interchange, ASCII text", ""},
        {"documents/tet.model",
         "3MF 3D model (the package's model part), unit millimeter, ASCII text", ""},
        {"documents/cube.amf",
         "AMF 3D model (additive manufacturing), unit millimeter, ASCII text, CRLF line ends",
         "generator: \"OpenSCAD 2021.01\""},
        {"documents/points.gpx",
         "GPX GPS data, version 1.0, 2 waypoints, 0 routes, 0 tracks, ASCII text",
         "generator: \"GPSBabel - https://www.gpsbabel.org\""},
        {"documents/track.tcx", "TCX training data, 0 activities, 1 course, ASCII text", ""},
        {"documents/points.kml", "KML geographic data, 2 placemarks, ASCII text", ""},
        {"documents/points-ogr.kml", "KML geographic data, 2 placemarks, ASCII text", ""},
        {"documents/points.gml", "GML geographic data, version 3.2, 2 feature members, ASCII text",
         ""},
        {"documents/de.xlf", "XLIFF translation data, version 1.1, from en-US, ASCII text", ""},
        {"documents/ontology.owl", "OWL ontology (RDF/XML), 1 class, ASCII text", ""},
        {"documents/tet.3mf", "3MF 3D model package, ZIP archive, 3 entries", ""},
        {"documents/cube.3mf", "3MF 3D model package, ZIP64 archive, 3 entries", ""},
        {"documents/package.zip", "Open Packaging Conventions package, ZIP archive, 2 entries", ""},
    });
}

TEST(MarkupTest, FeedsAndFormsLaidOutFromTheirSchemas) {
    expect::ExpectWholeOutputs(
        {
            // The title's "·" in the code page of the tests' own conversion, Latin-1.
            {"documents/feed.atom",
             "Atom feed, 2 entries, UTF-8 text\r\ntitle: \"Caf\xE9 \xB7 news\"\r\n"
             "generator: \"qvr fixtures\"\r\n"},
            {"documents/feed.rss",
             "RSS feed, version 2.0, 1 item, ASCII text\r\ntitle: \"Test channel\"\r\n"},
            {"documents/form.xfdf", "XFDF form data (PDF forms), 2 fields, ASCII text\r\n"},
        },
        true);
}

// The first three rows keep a known root name but lack the namespace or content that would name
// the vocabulary. The last row is the counterpart: its root is rdf:RDF like the second row's, yet
// the RSS 1.0 default namespace makes it a feed. Its item stands beside the channel, not inside it
// as in feed.rss, and must still be counted.
TEST(MarkupTest, ARootOfAnotherNamespaceStaysPlainXml) {
    expect::ExpectOutputs({
        {"gpx in another namespace",
         Text("<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://example.org/gpx\"/>\n"),
         "XML 1.0 document, root element \"gpx\", ASCII text\r\n"},
        {"rdf without an ontology",
         Text("<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf="
              "\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description/></rdf:RDF>\n"),
         "XML 1.0 document, root element \"rdf:RDF\", ASCII text\r\n"},
        {"feature collection without gml",
         Text("<?xml version=\"1.0\"?>\n<FeatureCollection xmlns=\"http://example.org/\"/>\n"),
         "XML 1.0 document, root element \"FeatureCollection\", ASCII text\r\n"},
        {"rss 1.0 in rdf",
         Text("<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
              "22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">\n<channel><title>News"
              "</title></channel>\n<item><title>One</title></item>\n</rdf:RDF>\n"),
         "RSS feed, version 1.0, 1 item, ASCII text\r\ntitle: \"News\"\r\n"},
    });
}

}  // namespace
