// PDF documents: the version in the header, and whether the end marker is
// where readers look for it. Readers accept the header anywhere in the
// first KiB: after comment lines alone it is a mark of its own; after other
// bytes a weaker one, tried among the guesses with a second sign.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/documents/documents.h"
#include "read/byte_search.h"

namespace qvrc {
namespace {

constexpr char PDF_SIGNATURE[] = "%PDF-";  // then the version, "1.7"
constexpr char END_MARKER[] = "%%EOF";
constexpr size_t PDF_VERSION_LIMIT = 8;
constexpr uint64_t PDF_HEADER_SEARCH = 1024;   // readers look this far for the header
constexpr uint64_t PDF_TRAILER_SEARCH = 1024;  // and this near the end for "%%EOF"
constexpr size_t PDF_TAIL_SEARCH = 1 << 20;    // how far back a marker followed by a tail is found
constexpr size_t OBJECT_SEARCH = 4096;         // the first object follows the header closely

std::string VersionAt(Reader& file, uint64_t header) {
    std::vector<uint8_t> head = file.Block(header + sizeof PDF_SIGNATURE - 1, PDF_VERSION_LIMIT);
    std::string version;
    for (uint8_t c : head) {
        if ((c < '0' || c > '9') && c != '.') break;
        version += static_cast<char>(c);
    }
    return version;
}

// "1.7", "2.0": a digit, a dot, a digit.
bool Numbered(const std::string& version) {
    return version.size() >= 3 && version[1] == '.' && version[0] != '.' && version[2] != '.';
}

// Bytes after the last "%%EOF" within the file's last KiB, else its last
// MiB; npos when none is there.
uint64_t BytesAfterEndMarker(Reader& file) {
    for (uint64_t search : {PDF_TRAILER_SEARCH, uint64_t(PDF_TAIL_SEARCH)}) {
        uint64_t tail = file.Size() > search ? file.Size() - search : 0;
        std::vector<uint8_t> end = file.Block(tail, static_cast<size_t>(search));
        size_t at = View(end).rfind(END_MARKER);
        if (at != std::string::npos) return end.size() - at - (sizeof END_MARKER - 1);
        if (tail == 0) break;
    }
    return std::string::npos;
}

void CheckEndMarker(Reader& file, Report& report) {
    uint64_t after = BytesAfterEndMarker(file);
    if (after == std::string::npos)
        report.Problem("no %%EOF marker at the end (truncated?)");
    else if (after + sizeof END_MARKER - 1 > PDF_TRAILER_SEARCH)
        report.Problem(std::to_string(after) +
                       " bytes follow the %%EOF marker (readers look for it in the last KiB)");
}

void Describe(uint64_t header, const std::string& version, const char* before, Report& report) {
    std::string line = "PDF document" + (version.empty() ? "" : ", version " + version);
    if (header > 0) line += ", header at offset " + std::to_string(header) + " (" + before + ")";
    report.Add(LineKind::Format, line);
    report.compressedAs = "PDF data";  // its streams are deflated, its images compressed
}

// Whether every line before `header` is a comment, as readers skip them.
bool AfterCommentLines(const std::string& head, size_t header) {
    if (head[header - 1] != '\n' && head[header - 1] != '\r') return false;
    for (size_t at = 0; at < header; at = head.find_first_of("\r\n", at) + 1) {
        while (at < header && (head[at] == '\r' || head[at] == '\n')) ++at;
        if (at < header && head[at] != '%') return false;
        if (head.find_first_of("\r\n", at) >= header) break;
    }
    return true;
}

// A whole indirect object, "1 0 obj" to "endobj", soon after the header.
bool ObjectFollows(Reader& file, uint64_t header) {
    std::vector<uint8_t> bytes = file.Block(header, OBJECT_SEARCH);
    std::string_view text = View(bytes);
    for (size_t at = Find(text, " obj"); at != std::string::npos; at = Find(text, " obj", at + 1)) {
        size_t generation = at;
        while (generation > 0 && text[generation - 1] >= '0' && text[generation - 1] <= '9')
            --generation;
        size_t number = generation > 0 && text[generation - 1] == ' ' ? generation - 1 : 0;
        size_t digits = number;
        while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
        if (generation < at && digits < number)
            return Find(text, "endobj", at) != std::string::npos;
    }
    return false;
}

}  // namespace

bool IdentifyPdf(Reader& file, Report& report) {
    if (!file.Matches(0, PDF_SIGNATURE)) return false;
    Describe(0, VersionAt(file, 0), "", report);
    CheckEndMarker(file, report);
    return true;
}

// The header after up to a KiB of other bytes, with a version "d.d". After
// comment lines it needs no more; after other bytes, an end marker or a
// whole object after it is the second sign.
bool IdentifyPdfAfterOtherData(Reader& file, Report& report) {
    std::vector<uint8_t> bytes = file.Block(0, PDF_HEADER_SEARCH + sizeof PDF_SIGNATURE - 1);
    std::string head(bytes.begin(), bytes.end());
    size_t header = head.find(PDF_SIGNATURE);
    if (header == std::string::npos || header == 0) return false;
    std::string version = VersionAt(file, header);
    if (!Numbered(version)) return false;
    size_t after = header + sizeof PDF_SIGNATURE - 1 + version.size();
    bool comments = AfterCommentLines(head, header) && after < head.size() &&
                    std::string(" \t\r\n").find(head[after]) != std::string::npos;
    if (!comments && BytesAfterEndMarker(file) == std::string::npos && !ObjectFollows(file, header))
        return false;
    Describe(header, version, comments ? "after comment lines" : "after other data", report);
    CheckEndMarker(file, report);
    return true;
}

// A PDF found inside another file, or a second format of the whole file:
// its header, and an end marker whose "startxref" leads to a cross-reference
// table whose first entry in use leads to that object, or to a
// cross-reference stream. Readers count those offsets from the file's
// first byte or from the header; either is taken.
namespace {

constexpr size_t PDF_ENDS_TRIED = 64;
constexpr size_t PDF_STARTXREF_REACH = 64;  // "startxref", its number and blanks before "%%EOF"
constexpr size_t PDF_ENTRIES_TRIED = 64;
constexpr size_t PDF_OBJECT_HEAD = 256;  // where an xref stream says its type
constexpr uint64_t PDF_ENTRY = 20;       // a table entry: "nnnnnnnnnn ggggg n" and its line end

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}

// The decimal number at `at` of `text`, `at` moved past it; false when none.
bool Number(const std::string& text, size_t& at, uint64_t& value) {
    size_t start = at;
    value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 19; ++at)
        value = value * 10 + uint64_t(text[at] - '0');
    return at > start;
}

void SkipBlanks(const std::string& text, size_t& at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
}

std::string TextAt(Reader& object, uint64_t at, size_t count) {
    std::vector<uint8_t> bytes = object.Block(at, count);
    return std::string(bytes.begin(), bytes.end());
}

// "N G obj" at `at`, with N `number` when it is not UINT64_MAX.
bool ObjectAt(Reader& object, uint64_t at, uint64_t number, std::string* head = nullptr) {
    std::string text = TextAt(object, at, PDF_OBJECT_HEAD);
    size_t i = 0;
    uint64_t n = 0, generation = 0;
    if (!Number(text, i, n) || (number != UINT64_MAX && n != number)) return false;
    SkipBlanks(text, i);
    if (!Number(text, i, generation)) return false;
    SkipBlanks(text, i);
    if (text.compare(i, 3, "obj") != 0) return false;
    if (head) *head = text.substr(i);
    return true;
}

// The entries of one subsection from `at`: false when one is malformed,
// else whether the first in use leads to its object (`decided` then set).
bool SubsectionLeads(Reader& object, uint64_t at, uint64_t first, uint64_t count, int64_t base,
                     bool& decided) {
    for (uint64_t e = 0; e < std::min<uint64_t>(count, PDF_ENTRIES_TRIED); ++e) {
        std::string entry = TextAt(object, at + e * PDF_ENTRY, PDF_ENTRY);
        size_t j = 0;
        uint64_t offset = 0, generation = 0;
        if (entry.size() < PDF_ENTRY || !Number(entry, j, offset) || j != 10) return false;
        if (!Number(entry, ++j, generation) || j != 16) return false;
        if (entry[17] != 'n' && entry[17] != 'f') return false;
        if (entry[17] == 'f') continue;
        decided = true;
        int64_t place = base + int64_t(offset);
        return place >= 0 && ObjectAt(object, uint64_t(place), first + e);
    }
    return true;
}

// A classic table at `at` whose first entry in use, in its first
// subsections, leads to its object; offsets counted from `base` (an
// offset in the object, perhaps before its start).
bool TableLeads(Reader& object, uint64_t at, int64_t base) {
    constexpr int SUBSECTIONS_TRIED = 16;
    if (!object.Matches(at, "xref")) return false;
    at += 4;
    for (int k = 0; k < SUBSECTIONS_TRIED; ++k) {
        std::string text = TextAt(object, at, 64);
        size_t i = 0;
        uint64_t first = 0, count = 0;
        SkipBlanks(text, i);
        if (!Number(text, i, first)) return false;
        SkipBlanks(text, i);
        if (!Number(text, i, count)) return false;
        SkipBlanks(text, i);
        bool decided = false;
        bool good = SubsectionLeads(object, at + i, first, count, base, decided);
        if (!good || decided || count > PDF_ENTRIES_TRIED) return good && decided;
        at += i + count * PDF_ENTRY;
    }
    return false;
}

bool StreamLeads(Reader& object, uint64_t at) {
    std::string head;
    if (!ObjectAt(object, at, UINT64_MAX, &head)) return false;
    std::string compact;
    for (char c : head)
        if (!IsBlank(c)) compact += c;
    return compact.find("/Type/XRef") != std::string::npos;
}

// The "startxref N" just before the end marker at `end`.
bool StartXref(Reader& object, uint64_t end, uint64_t& offset) {
    uint64_t from = end > PDF_STARTXREF_REACH ? end - PDF_STARTXREF_REACH : 0;
    std::string text = TextAt(object, from, static_cast<size_t>(end - from));
    size_t keyword = text.rfind("startxref");
    if (keyword == std::string::npos) return false;
    size_t i = keyword + 9;
    SkipBlanks(text, i);
    if (!Number(text, i, offset)) return false;
    SkipBlanks(text, i);
    return i == text.size();
}

// Whether the end marker at `end` closes the PDF: its startxref leads to
// a table or stream, counted from the file's first byte or the header.
bool EndCloses(Reader& object, const ProofContext& context, uint64_t end) {
    uint64_t offset = 0;
    if (!StartXref(object, end, offset)) return false;
    for (int64_t base : {-int64_t(context.start), int64_t(0)}) {
        int64_t at = base + int64_t(offset);
        if (at < 0) continue;
        if (TableLeads(object, uint64_t(at), base) || StreamLeads(object, uint64_t(at)))
            return true;
    }
    return false;
}

// The end markers to try: those the search found, and the last in the
// object's last KiB, where readers look.
std::vector<uint64_t> EndCandidates(Reader& object, const ProofContext& context) {
    std::vector<uint64_t> ends = context.EndMarks(EndMark::PdfEnd, 0, SIZE_MAX);
    uint64_t tail = object.Size() > PDF_TRAILER_SEARCH ? object.Size() - PDF_TRAILER_SEARCH : 0;
    size_t last = TextAt(object, tail, PDF_TRAILER_SEARCH).rfind(END_MARKER);
    if (last != std::string::npos) ends.push_back(tail + last);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    if (ends.size() > PDF_ENDS_TRIED) ends.erase(ends.begin(), ends.end() - PDF_ENDS_TRIED);
    return ends;
}

}  // namespace

bool ProvePdf(Reader& object, const ProofContext& context, ObjectProof& proof) {
    std::string version = VersionAt(object, 0);
    bool numbered =
        version.size() == 3 && version[1] == '.' && version[0] != '.' && version[2] != '.';
    if (!object.Matches(0, PDF_SIGNATURE) || !numbered) return false;
    std::vector<uint64_t> ends = EndCandidates(object, context);
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        if (!EndCloses(object, context, *end)) continue;
        uint64_t after = *end + sizeof END_MARKER - 1;
        if (object.Matches(after, "\r\n"))
            after += 2;
        else if (object.Matches(after, "\n") || object.Matches(after, "\r"))
            after += 1;
        bool whole = context.start > 0 && context.start < PDF_HEADER_SEARCH;
        proof = {"PDF", "version " + version, true, after, whole};
        return true;
    }
    return false;
}

}  // namespace qvrc
