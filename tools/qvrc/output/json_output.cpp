/*
 * Writes the result for one file as one JSON object, put together from strings and ended by a
 * newline. Small helpers each return finished JSON, which the larger ones nest without escaping it
 * again, so text has to pass through JsonString exactly once, where it enters. A scanned file
 * gives its size and findings, with entropy and held objects when there are any; a failed one
 * gives an error in their place.
 */
#include "output/json_output.h"

#include <cstdio>
#include <vector>

#include "fields/entropy_text.h"
#include "fields/text.h"
#include "output/json_text.h"
#include "output/text_output.h"

namespace qvrc {
namespace {

// `json` goes in as it is, so it must already be valid JSON, and `name` is not escaped: callers
// pass plain literals.
std::string Field(const char* name, const std::string& json) {
    return std::string("\"") + name + "\":" + json;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// Four decimals: more than the printed two, for sorting and charts.
std::string Bits(double bitsPerByte) {
    // Entropy per byte runs from 0 to 8, so the longest text is like "8.0000", well within 16
    // characters.
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", bitsPerByte);
    return text;
}

std::string Start(const JsonPath& path) {
    std::string start = "{" + Field("schema", std::to_string(JSON_SCHEMA)) + "," +
                        Field("path", JsonString(path.text));
    // Present only when `raw` holds bytes, so readers must treat the key as optional.
    if (!path.raw.empty()) start += "," + Field("path_hex", JsonString(HexText(path.raw)));
    return start;
}

std::string Finding(const Line& line) {
    return "{" + Field("kind", JsonString(LineKindName(line.kind))) + "," +
           Field("value", JsonString(line.text)) + "}";
}

// The report's own lines come first, then the entropy lines, then the problems. A null `entropy`
// leaves its lines out, and the problems are added only on request.
std::vector<std::string> Findings(const Report& report, const EntropyResult* entropy,
                                  bool problems) {
    std::vector<std::string> findings;
    for (const Line& line : OrderedLines(report)) findings.push_back(Finding(line));
    if (entropy)
        for (const Line& line : EntropyLines(report, *entropy)) findings.push_back(Finding(line));
    if (problems)
        for (const std::string& problem : report.problems)
            findings.push_back(Finding({LineKind::Problem, problem}));
    return findings;
}

std::string Array(const std::vector<std::string>& items) {
    std::string array = "[";
    for (size_t i = 0; i < items.size(); ++i) array += (i ? "," : "") + items[i];
    return array + "]";
}

// `counted` is the number of bytes behind the figure. Below `size`, the figure covers only part of
// the region, and at 0 the entropy is given as 0 because nothing was counted.
std::string RegionObject(const Region& region, const Histogram& counted) {
    return "{" + Field("name", JsonString(region.name)) + "," +
           Field("offset", std::to_string(region.offset)) + "," +
           Field("size", std::to_string(region.size)) + "," +
           Field("counted", std::to_string(counted.total)) + "," +
           Field("bits_per_byte", Bits(counted.BitsPerByte())) + "}";
}

std::string EntropyObject(const Report& report, const EntropyResult& entropy) {
    std::vector<std::string> regions;
    // Regions and histograms are paired by index, so the entropy must have been measured with this
    // report's regions in the same order. The shorter list ends the loop.
    for (size_t i = 0; i < report.regions.size() && i < entropy.regions.size(); ++i)
        regions.push_back(RegionObject(report.regions[i], entropy.regions[i]));
    double bits = entropy.whole.BitsPerByte();
    // The printed verdict in two fields: "compressed, as gzip data is" is
    // "compressed" and what it is compressed as.
    bool byNature = CompressedByNature(bits, report.compressedAs);
    // "compressed_as" appears only with the verdict "compressed" chosen here; otherwise the key is
    // missing rather than null, and the verdict comes from the bits alone.
    return "{" + Field("bits_per_byte", Bits(bits)) + "," +
           Field("verdict", JsonString(byNature ? "compressed" : EntropyVerdict(bits))) + "," +
           (byNature ? Field("compressed_as", JsonString(report.compressedAs)) + "," : "") +
           Field("counted", std::to_string(entropy.whole.total)) + "," +
           Field("sampled", Bool(entropy.sampled)) + "," +
           Field("timed_out", Bool(entropy.timedOut)) + "," + Field("regions", Array(regions)) +
           "}";
}

// Each object found inside: where, how large (null when its structure does
// not say), what; and how much of the file was searched.
std::string HoldsObject(const EmbeddedObject& object) {
    return "{" + Field("offset", std::to_string(object.offset)) + "," +
           Field("size", object.size ? std::to_string(*object.size) : "null") + "," +
           Field("format", JsonString(object.format)) + "," +
           Field("detail", JsonString(object.detail)) + "," + Field("also", Bool(object.also)) +
           "}";
}

std::string HoldsFields(const HeldObjects& holds) {
    std::vector<std::string> objects;
    // The limit is on the number of objects, not on the length of their text as in the printed
    // line.
    for (size_t i = 0; i < holds.objects.size() && i < WHOLE_LIST_LIMIT; ++i)
        objects.push_back(HoldsObject(holds.objects[i]));
    return Field("holds", Array(objects)) + "," +
           Field("holds_search", "{" + Field("own", std::to_string(holds.own)) + "," +
                                     Field("searched", std::to_string(holds.searched)) + "," +
                                     Field("complete", Bool(holds.Complete())) + "," +
                                     Field("timed_out", Bool(holds.timedOut)) + "," +
                                     Field("too_many_marks", Bool(holds.overfull)) + "}");
}

}  // namespace

// These names are the "kind" values in the output, so a changed one, or a changed label in the
// kind's row, changes what readers of the JSON must match.
const char* LineKindName(LineKind kind) {
    if (kind == LineKind::Format) return "format";
    if (kind == LineKind::Detail) return "detail";
    if (kind == LineKind::DatabaseFormat) return "database format";  // its label is the first's
    return KindRow(kind).label;
}

// `entropy` may be null: then both its findings and the "entropy" object are left out. The holds
// keys likewise depend on `report.holds` being set.
std::string JsonFileObject(const JsonPath& path, uint64_t size, const Report& report,
                           const EntropyResult* entropy, bool problems) {
    std::string object = Start(path) + "," + Field("size", std::to_string(size)) + "," +
                         Field("findings", Array(Findings(report, entropy, problems)));
    if (entropy) object += "," + Field("entropy", EntropyObject(report, *entropy));
    if (report.holds) object += "," + HoldsFields(*report.holds);
    return object + "}\n";
}

// Shares its start with the object of a scanned file, so schema and path are there either way, and
// the "error" key tells the two apart.
std::string JsonErrorObject(const JsonPath& path, const std::string& error) {
    return Start(path) + "," + Field("error", JsonString(error)) + "}\n";
}

}  // namespace qvrc
