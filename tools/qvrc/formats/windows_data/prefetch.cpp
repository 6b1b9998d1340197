// Windows prefetch files: uncompressed (SCCA), the version, the program's
// executable name and the path hash; compressed (MAM, as Windows 10 and
// later write them), the size they unpack to.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/windows_data/windows_data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct PrefetchHeader {
    Le32 version;
    char signature[4];  // "SCCA"
    Le32 unknown, fileSize;
    uint8_t executable[60];  // UTF-16LE, NUL-padded
    Le32 pathHash, unknown2;
};
static_assert(sizeof(PrefetchHeader) == 84 && offsetof(PrefetchHeader, pathHash) == 76);
constexpr size_t EXECUTABLE_LIMIT = 30;

struct PrefetchVersion {
    uint32_t version;
    const char* windows;
};
const PrefetchVersion VERSIONS[] = {
    {17, "Windows XP, 2003"}, {23, "Windows Vista, 7"}, {26, "Windows 8.1"},
    {30, "Windows 10, 11"},   {31, "Windows 11"},
};

// The compressed form's header: "MAM", the method (with the top bit when
// a checksum follows), the unpacked size.
struct MamHeader {
    char signature[3];  // "MAM"
    uint8_t method;
    Le32 unpackedSize;
};
static_assert(sizeof(MamHeader) == 8);
constexpr uint8_t MAM_XPRESS_HUFFMAN = 0x04, MAM_WITH_CHECKSUM = 0x80;
// Prefetch data packs well: the unpacked size is at least the packed one,
// and a prefetch file of over 64 MiB has never been seen.
constexpr uint64_t UNPACKED_LIMIT = 64 << 20;

bool IdentifyCompressedPrefetch(Reader& file, Report& report) {
    MamHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "MAM") ||
        (h.method & ~MAM_WITH_CHECKSUM) != MAM_XPRESS_HUFFMAN)
        return false;
    uint64_t unpacked = h.unpackedSize.Value();
    if (unpacked < file.Size() - sizeof h || unpacked > UNPACKED_LIMIT) return false;
    report.Add(LineKind::Format, "Windows prefetch file, compressed (MAM, Xpress Huffman), " +
                                     SizeText(unpacked) + " unpacked");
    return true;
}

}  // namespace

bool IdentifyPrefetch(Reader& file, Report& report) {
    PrefetchHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "SCCA"))
        return IdentifyCompressedPrefetch(file, report);
    const PrefetchVersion* known = nullptr;
    for (const PrefetchVersion& v : VERSIONS)
        if (v.version == h.version.Value()) known = &v;
    if (!known) return false;
    std::string line = "Windows prefetch file (version " + std::to_string(known->version) + ", " +
                       known->windows + ")";
    std::string name =
        Utf16Text(report.texts, h.executable, sizeof h.executable, false, EXECUTABLE_LIMIT);
    if (!name.empty()) line += ", " + Quoted(name);
    report.Add(LineKind::Format, line + ", path hash " + Hex(h.pathHash.Value()));
    if (h.fileSize.Value() > file.Size())
        report.Problem("prefetch header gives its size as " + std::to_string(h.fileSize.Value()) +
                       " bytes, more than the file's " + std::to_string(file.Size()) +
                       " (truncated?)");
    return true;
}

}  // namespace qvrc
