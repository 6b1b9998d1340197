// Installers proved by the structures their loaders read: NSIS's first
// header behind the stub, Inno Setup's offset table and the setup data it
// leads to. (The archives they carry are on the holds: line.)
#include <algorithm>
#include <cctype>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_resources.h"
#include "formats/shared/crc32.h"
#include "read/byte_search.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// NSIS: the installer's data opens with this header, at a 512-byte
// boundary behind the stub, where the stub looks for it.
struct NsisFirstHeader {
    Le32 flags;
    Le32 signature;                 // 0xDEADBEEF
    char magic[12];                 // "NullsoftInst"
    Le32 headerLength, dataLength;  // the data's length counts from this header
};
static_assert(sizeof(NsisFirstHeader) == 28 && offsetof(NsisFirstHeader, headerLength) == 20);
constexpr uint32_t NSIS_SIGNATURE = 0xDEADBEEF;
constexpr uint32_t NSIS_FLAGS = 0x0F;  // uninstall, silent, no CRC, force CRC
constexpr uint32_t NSIS_UNINSTALL = 0x01;
constexpr uint32_t NSIS_HEADER_LIMIT = 64 << 20;
constexpr uint64_t NSIS_STEP = 512;
constexpr uint64_t NSIS_SEARCH = 64 * 1024;  // behind the image
// makensis names itself in the manifest it writes.
constexpr char NSIS_MANIFEST_MARK[] = "Nullsoft Install System v";

// Inno Setup: the loader's offset table, RCDATA 11111 since 5.1.5.
struct InnoOffsetTable {
    char id[12];  // "rDlPtS" and a binary tail that changed with the versions
    Le32 version;
    Le32 totalSize, offsetExe, uncompressedSizeExe, crcExe;
    Le32 offset0;   // the setup data, which opens with its own id text
    Le32 offset1;   // the files
    Le32 tableCrc;  // CRC-32 of the fields before it
};
static_assert(sizeof(InnoOffsetTable) == 44 && offsetof(InnoOffsetTable, offset0) == 32);
constexpr char INNO_TABLE_NAME[] = "11111";
constexpr char INNO_TABLE_MARK[] = "rDlPtS";
constexpr uint32_t INNO_TABLE_VERSION = 1;
constexpr size_t INNO_DATA_ID = 64;  // the setup data's id field
constexpr char INNO_DATA_MARK[] = "Inno Setup Setup Data (";
constexpr char INNO_UNICODE[] = " (u)";

constexpr size_t VERSION_LIMIT = 24;

bool IsVersionCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; }

std::string VersionAt(const std::string& text, size_t at) {
    std::string version;
    while (at < text.size() && IsVersionCharacter(text[at]) && version.size() < VERSION_LIMIT)
        version += text[at++];
    return !version.empty() && std::isdigit(static_cast<unsigned char>(version[0])) ? version : "";
}

std::string NsisVersion(Reader& file, const PeImage& image) {
    for (const PeResource& manifest : ResourcesOf(image, pe::RT_MANIFEST)) {
        std::vector<uint8_t> bytes = file.Block(manifest.offset, manifest.size);
        std::string_view text = View(bytes);
        size_t at = Find(text, NSIS_MANIFEST_MARK);
        if (at != std::string_view::npos)
            return VersionAt(std::string(text), at + sizeof NSIS_MANIFEST_MARK - 1);
    }
    return "";
}

bool NsisHeaderAt(Reader& file, uint64_t at, NsisFirstHeader& h) {
    return file.Read(at, h) && (h.flags.Value() & ~NSIS_FLAGS) == 0 &&
           h.signature.Value() == NSIS_SIGNATURE && HasSignature(h.magic, "NullsoftInst") &&
           h.headerLength.Value() != 0 && h.headerLength.Value() <= NSIS_HEADER_LIMIT &&
           h.dataLength.Value() >= sizeof h && h.dataLength.Value() <= file.Size() - at;
}

void ReportNsis(Reader& file, const PeImage& image, Report& report) {
    uint64_t end = std::max(image.rawEnd, image.headersEnd);
    uint64_t first = (end + NSIS_STEP - 1) / NSIS_STEP * NSIS_STEP;
    for (uint64_t at = first; at < first + NSIS_SEARCH && at < file.Size(); at += NSIS_STEP) {
        NsisFirstHeader h;
        if (!NsisHeaderAt(file, at, h)) continue;
        std::string version = NsisVersion(file, image);
        std::string text = version.empty() ? "NSIS" : "NSIS " + version;
        if (h.flags.Value() & NSIS_UNINSTALL) text += " uninstaller";
        report.proven.push_back({LineKind::Installer, "NSIS", text + ", data at " + Hex(at)});
        return;
    }
}

// "setup data 6.4.0.1", or "setup data 5.5.7, Unicode": the version of
// the data's format, which a release keeps until it changes the format.
std::string InnoDataVersion(Reader& file, uint64_t at) {
    std::vector<uint8_t> id = file.Block(at, INNO_DATA_ID);
    std::string text(id.begin(), id.end());
    if (text.rfind(INNO_DATA_MARK, 0) != 0) return "";
    size_t from = sizeof INNO_DATA_MARK - 1, close = text.find(')', from);
    std::string version = VersionAt(text, from);
    if (version.empty() || close != from + version.size()) return "";
    bool unicode = text.compare(close + 1, sizeof INNO_UNICODE - 1, INNO_UNICODE) == 0;
    return "setup data " + version + (unicode ? ", Unicode" : "");
}

void ReportInno(Reader& file, const PeImage& image, Report& report) {
    for (const PeResource& r : ResourcesOf(image, pe::RT_RCDATA)) {
        InnoOffsetTable t;
        if (r.name != INNO_TABLE_NAME || r.size < sizeof t || !file.Read(r.offset, t)) continue;
        std::vector<uint8_t> covered = file.Block(r.offset, offsetof(InnoOffsetTable, tableCrc));
        bool holds = std::string(t.id, sizeof INNO_TABLE_MARK - 1) == INNO_TABLE_MARK &&
                     t.version.Value() == INNO_TABLE_VERSION &&
                     Crc32(covered) == t.tableCrc.Value() && t.totalSize.Value() <= file.Size() &&
                     t.totalSize.Value() >= INNO_DATA_ID &&
                     t.offset0.Value() <= t.totalSize.Value() - INNO_DATA_ID;
        std::string data = holds ? InnoDataVersion(file, t.offset0.Value()) : "";
        if (data.empty()) continue;
        report.proven.push_back({LineKind::Installer, "Inno Setup", "Inno Setup (" + data + ")"});
        return;
    }
}

}  // namespace

void ReportInstallers(Reader& file, const PeImage& image, Report& report) {
    ReportNsis(file, image, report);
    ReportInno(file, image, report);
}

}  // namespace qvrc
