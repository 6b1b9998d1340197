// Xbox executables (XBE): "XBEH", the header's signature, then the image's
// addresses; the certificate names the title. Addresses are in the image
// as loaded at its base, and the headers are loaded first, from offset 0.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct XbeHeader {
    char magic[4];  // "XBEH"
    uint8_t signature[256];
    Le32 baseAddress, headersSize, imageSize, imageHeaderSize, time;
    Le32 certificate, sections, sectionHeaders;
};
struct XbeCertificate {
    Le32 size, time, titleId;
    uint8_t title[80];  // UTF-16LE, 40 characters
};
static_assert(sizeof(XbeHeader) == 0x124 && offsetof(XbeHeader, certificate) == 0x118);
static_assert(sizeof(XbeCertificate) == 0x5C);

constexpr uint32_t SECTION_LIMIT = 1024;
constexpr uint64_t SECTION_HEADER_SIZE = 0x38;

// The file offset of an address inside the headers, which are loaded from
// the file's start at the base address; false outside them.
bool InHeaders(const XbeHeader& h, uint32_t address, uint64_t size, uint64_t& offset) {
    uint32_t base = h.baseAddress.Value();
    if (address < base) return false;
    offset = address - base;
    return offset + size <= h.headersSize.Value();
}

}  // namespace

bool IdentifyXbe(Reader& file, Report& report) {
    XbeHeader h;
    if (!file.Matches(0, "XBEH")) return false;
    if (!file.Read(0, h)) {
        report.Add(LineKind::Format, "Xbox executable (XBE)");
        report.Problem("XBE header truncated");
        return true;
    }
    std::string line = "Xbox executable (XBE)";
    uint64_t certificate = 0, sections = 0;
    XbeCertificate c;
    if (InHeaders(h, h.certificate.Value(), sizeof c, certificate) && file.Read(certificate, c)) {
        std::string title = Utf16Text(report.texts, c.title, sizeof c.title, false);
        if (!title.empty()) line += ", title " + Quoted(title);
    } else {
        report.Problem("certificate address " + Hex(h.certificate.Value()) +
                       " lies outside the headers");
    }
    uint32_t count = h.sections.Value();
    if (count <= SECTION_LIMIT &&
        InHeaders(h, h.sectionHeaders.Value(), count * SECTION_HEADER_SIZE, sections))
        line += ", " + Plural(count, "section");
    else
        report.Problem("section count " + std::to_string(count) + " does not fit the headers");
    report.Add(LineKind::Format, line);
    if (h.headersSize.Value() > file.Size())
        report.Problem("headers of " + Plural(h.headersSize.Value(), "byte") +
                       " extend past the end of the file");
    report.Add(LineKind::Linked, UtcTime(h.time.Value()));
    return true;
}

}  // namespace qvrc
