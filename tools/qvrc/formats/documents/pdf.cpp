// PDF documents: the version in the header, and whether the end marker is
// where readers look for it. Readers accept the header anywhere in the
// first KiB: after comment lines alone it is a mark of its own; after other
// bytes a weaker one, tried among the guesses with a second sign.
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

}  // namespace qvrc
