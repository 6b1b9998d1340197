// PDF documents: the version in the header, and whether the end marker is
// there. Readers accept the header anywhere in the first KiB; a header after
// other bytes is a weaker mark, tried among the guesses with a second sign.
#include <string>
#include <vector>

#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr char PDF_SIGNATURE[] = "%PDF-";  // then the version, "1.7"
constexpr size_t PDF_VERSION_LIMIT = 8;
constexpr uint64_t PDF_HEADER_SEARCH = 1024;   // readers look this far for the header
constexpr uint64_t PDF_TRAILER_SEARCH = 1024;  // "%%EOF" lies this near the end

std::string VersionAt(Reader& file, uint64_t header) {
    std::vector<uint8_t> head = file.Block(header + sizeof PDF_SIGNATURE - 1, PDF_VERSION_LIMIT);
    std::string version;
    for (uint8_t c : head) {
        if ((c < '0' || c > '9') && c != '.') break;
        version += static_cast<char>(c);
    }
    return version;
}

bool HasEndMarker(Reader& file) {
    uint64_t tail = file.Size() > PDF_TRAILER_SEARCH ? file.Size() - PDF_TRAILER_SEARCH : 0;
    std::vector<uint8_t> end = file.Block(tail, PDF_TRAILER_SEARCH);
    return std::string(end.begin(), end.end()).find("%%EOF") != std::string::npos;
}

void Describe(uint64_t header, const std::string& version, Report& report) {
    std::string line = "PDF document" + (version.empty() ? "" : ", version " + version);
    if (header > 0) line += ", header at offset " + std::to_string(header) + " (after other data)";
    report.Add(LineKind::Format, line);
    report.compressedAs = "PDF data";  // its streams are deflated, its images compressed
}

}  // namespace

bool IdentifyPdf(Reader& file, Report& report) {
    if (!file.Matches(0, PDF_SIGNATURE)) return false;
    Describe(0, VersionAt(file, 0), report);
    if (!HasEndMarker(file)) report.Problem("no %%EOF marker at the end (truncated?)");
    return true;
}

// The header after up to a KiB of other bytes, with a version number "d.d"
// and the end marker as the second sign.
bool IdentifyPdfAfterOtherData(Reader& file, Report& report) {
    std::vector<uint8_t> head = file.Block(0, PDF_HEADER_SEARCH + sizeof PDF_SIGNATURE - 1);
    size_t header = std::string(head.begin(), head.end()).find(PDF_SIGNATURE);
    if (header == std::string::npos || header == 0) return false;
    std::string version = VersionAt(file, header);
    bool numbered =
        version.size() >= 3 && version[1] == '.' && version[0] != '.' && version[2] != '.';
    if (!numbered || !HasEndMarker(file)) return false;
    Describe(header, version, report);
    return true;
}

}  // namespace qvrc
