// What the parsers found: lines by kind, problems, and the regions whose
// entropy is measured on their own. How they become the printed lines is
// output.h's concern alone, and how they become JSON json_output.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/digest_check.h"
#include "measure/entropy.h"
#include "report/line_kinds.h"

namespace qvrc {

struct Line {
    LineKind kind;
    std::string text;  // the value; the output puts the kind's label before it
};

// What a format parser knows of where things are, for the detection rules.
struct Places {
    bool hasEntryPoint = false;
    uint64_t entryPoint = 0;            // file offset
    bool hasOverlay = false;
    uint64_t overlay = 0;               // file offset of the data behind the image
    std::vector<Region> sections;       // raw data, by name
    std::vector<std::string> imports;   // "dll!function"
    std::vector<Region> resources;      // "TYPE/NAME", the type by its name or number
};

struct Report {
    std::vector<Line> lines;            // in the order added
    std::vector<std::string> problems;  // parse problems, shown on request
    std::vector<Region> regions;
    Places places;
    std::optional<DigestCheck> digest;  // checked, and its line composed, after the parsing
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

// While one of these lives on a thread, the helpers below that cut names to
// fit a printed line keep them whole, up to WHOLE_TEXT_LIMIT bytes, and
// UTF-16 text becomes UTF-8 (text_encoding.h): the scan for JSON, where no
// line has to fit a window.
constexpr size_t WHOLE_TEXT_LIMIT = 1 << 16;  // bounds what a hostile file can make us write
class WholeTexts {
public:
    WholeTexts();
    ~WholeTexts();
    WholeTexts(const WholeTexts&) = delete;
    WholeTexts& operator=(const WholeTexts&) = delete;
};
bool WholeTextsWanted();
// `limit`, or WHOLE_TEXT_LIMIT while texts are kept whole.
size_t TextLimit(size_t limit);
// How many names a list keeps: `shown`, or WHOLE_LIST_LIMIT while texts are
// kept whole.
constexpr size_t WHOLE_LIST_LIMIT = 4096;
size_t ListLimit(size_t shown);

// Helpers for the parsers' lines.
std::string Hex(uint64_t value);
std::string Plural(uint64_t count, const char* noun);  // "1 entry", "2 entries"
// Names joined by blanks, cut with "..." before the line grows past `limit`.
std::string JoinLimited(const std::vector<std::string>& names, size_t limit,
                        const char* separator = " ");
// `start`, ` by "signer" (issuer "CA")` (each part left out when its name
// is empty) and `tail`, the longer name cut first to keep within `length`.
std::string SignerLine(const std::string& start, std::string signer, std::string issuer,
                       const std::string& tail, size_t length);
// Printable text of up to `limit` characters; other bytes shown as '?'.
std::string Printable(const std::string& text, size_t limit);
// ASCII letters in lower case, for names compared without case.
std::string Lower(std::string text);

}  // namespace qvrc
