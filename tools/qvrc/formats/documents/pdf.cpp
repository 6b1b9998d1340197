// PDF documents: the version in the header, and whether the end marker is there.
#include <string>
#include <vector>

#include "formats/formats.h"

namespace qvrc {
namespace {

constexpr char PDF_SIGNATURE[] = "%PDF-";  // then the version, "1.7"
constexpr size_t PDF_VERSION_LIMIT = 8;
constexpr uint64_t PDF_TRAILER_SEARCH = 1024;  // "%%EOF" lies this near the end

}  // namespace

bool IdentifyPdf(Reader& file, Report& report) {
    if (!file.Matches(0, PDF_SIGNATURE)) return false;
    std::vector<uint8_t> head = file.Block(sizeof PDF_SIGNATURE - 1, PDF_VERSION_LIMIT);
    std::string version;
    for (uint8_t c : head) {
        if ((c < '0' || c > '9') && c != '.') break;
        version += static_cast<char>(c);
    }
    report.Add(LineKind::Format, "PDF document" + (version.empty() ? "" : ", version " + version));
    report.compressedAs = "PDF data";  // its streams are deflated, its images compressed
    uint64_t tail = file.Size() > PDF_TRAILER_SEARCH ? file.Size() - PDF_TRAILER_SEARCH : 0;
    std::vector<uint8_t> end = file.Block(tail, PDF_TRAILER_SEARCH);
    if (std::string(end.begin(), end.end()).find("%%EOF") == std::string::npos)
        report.Problem("no %%EOF marker at the end (truncated?)");
    return true;
}

}  // namespace qvrc
