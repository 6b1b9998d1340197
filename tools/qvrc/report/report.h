// What the parsers found: lines by kind, problems, and the regions whose
// entropy is measured on their own. How they become the printed lines is
// output/text_output.h's concern alone, and how they become JSON
// output/json_output.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fields/text_policy.h"
#include "measure/digest_check.h"
#include "measure/entropy.h"
#include "report/line_kinds.h"

namespace qvrc {

struct Line {
    LineKind kind;
    std::string text;  // the value; the output puts the kind's label before it
};

// A name and a text found under it (a version-resource string, an
// attribute and its argument), the text as UTF-8.
struct NamedText {
    std::string name;
    std::string text;
};

// What a format parser knows of where things are, for the detection rules.
struct Places {
    bool hasEntryPoint = false;
    uint64_t entryPoint = 0;  // file offset
    bool hasOverlay = false;
    uint64_t overlay = 0;  // file offset of the data behind the image
    // Where that data ends: before a certificate table that follows it, or
    // 0 for the end of the file.
    uint64_t overlayEnd = 0;
    std::vector<Region> sections;           // raw data, by name
    std::vector<std::string> imports;       // "dll!function"
    std::vector<Region> resources;          // "TYPE/NAME", the type by its name or number
    std::vector<NamedText> versionStrings;  // the version resource's strings, by key
    // Of a .NET assembly: the full names of the types it defines, the
    // attributes applied in it (the type's full name, its first argument
    // when that is a text) and its embedded resources, by name.
    std::vector<std::string> dotnetTypes;
    std::vector<NamedText> dotnetAttributes;
    std::vector<Region> dotnetResources;
    bool pe = false;  // the places are a PE image's
};

// A detection a parser proved from the structure it walked (an installer's
// header, a self-extractor's archive), told on the line of its kind beside
// what the rules matched: `name` for telling the two apart, `text` as shown.
struct Proven {
    LineKind kind;
    std::string name;
    std::string text;
};

// A file found inside this one, proved by its own structure, or a second
// format of the whole file ("also").
struct EmbeddedObject {
    uint64_t offset = 0;           // its first byte in the file
    std::optional<uint64_t> size;  // when its structure gives its extent
    std::string format;            // "ZIP", "PNG", "PE32 DLL"
    std::string detail;            // "3 entries", "64 x 64"; may be empty
    bool also = false;             // the whole file is this format too, for its readers
};

// What the search for files inside this one found, and how much of the
// file it searched.
struct HeldObjects {
    std::vector<EmbeddedObject> objects;  // "also" first, then by offset
    uint64_t fileSize = 0;
    uint64_t own = 0;       // the bytes from the start that are the file's own object's
    uint64_t searched = 0;  // bytes searched for marks (none when its own object is all)
    bool timedOut = false;  // the search or the proving ran out of time
    bool overfull = false;  // more marks than are proved: the rest left unproved

    // Every byte outside the file's own object searched, every mark proved.
    bool Complete() const {
        return (own >= fileSize || searched >= fileSize) && !timedOut && !overfull;
    }
};

struct Report {
    explicit Report(TextPolicy texts = TextPolicy::Cut) : texts(texts) {}

    // How its texts are cut, chosen by the scan: the parsers hand it to the
    // text helpers, and a report they make on the side is made with it too.
    TextPolicy texts;
    std::vector<Line> lines;            // in the order added
    std::vector<std::string> problems;  // parse problems, shown on request
    std::vector<Region> regions;
    Places places;
    std::vector<Proven> proven;         // told with the rules' matches, first on their lines
    std::optional<DigestCheck> digest;  // checked, and its line composed, after the parsing
    std::optional<HeldObjects> holds;   // searched after the parsing; its line composed last
    // "JPEG data": what the format compresses by nature, so that its high
    // entropy is said to be that rather than a sign of packing; empty for
    // executables and data of no known format.
    std::string compressedAs;

    void Add(LineKind kind, std::string line) { lines.push_back({kind, std::move(line)}); }
    void Problem(std::string line) { problems.push_back(std::move(line)); }
    // Another report's lines after these, then its problems after these.
    void Append(const Report& other) {
        lines.insert(lines.end(), other.lines.begin(), other.lines.end());
        problems.insert(problems.end(), other.problems.begin(), other.problems.end());
    }
};

}  // namespace qvrc
