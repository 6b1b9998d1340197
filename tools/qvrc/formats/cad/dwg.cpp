// AutoCAD drawings (DWG) from R13 on: the format's version as six letters,
// five zero bytes (the second sign), the maintenance version, where the
// preview image lies and the drawing's code page.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/cad/cad.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The drawing is recognised from its first 21 bytes alone: KnownVersion looks the six version
// letters up in VERSIONS, and IdentifyDwg requires the five zero bytes before it adds anything to
// the report. The details come from the same header, and the preview address is compared with the
// file's size but not followed.
struct DwgHeader {
    char version[6];
    uint8_t zeros[5];
    uint8_t maintenance, reserved;
    Le32 preview;  // the image seeker: where the preview lies
    uint8_t applicationVersion, applicationMaintenance;
    Le16 codePage;
};
// The address sits at an odd offset, 6 + 5 + 1 + 1 = 13, so the Le types must bring no alignment
// padding.
static_assert(offsetof(DwgHeader, preview) == 0x0D && offsetof(DwgHeader, codePage) == 0x13);
static_assert(sizeof(DwgHeader) == 21);

struct DwgVersion {
    const char* mark;
    const char* release;
};
const DwgVersion VERSIONS[] = {
    {"AC1012", "AutoCAD R13"},  {"AC1014", "AutoCAD R14"},  {"AC1015", "AutoCAD 2000"},
    {"AC1018", "AutoCAD 2004"}, {"AC1021", "AutoCAD 2007"}, {"AC1024", "AutoCAD 2010"},
    {"AC1027", "AutoCAD 2013"}, {"AC1032", "AutoCAD 2018"},
};
constexpr uint16_t CODE_PAGE_ANSI_1252 = 30;

const DwgVersion* KnownVersion(const DwgHeader& header) {
    // The letters have no terminator in the header, so the string is built with their explicit
    // length. A mark outside the table gives null, and the file is refused.
    for (const DwgVersion& version : VERSIONS)
        if (std::string(header.version, sizeof header.version) == version.mark) return &version;
    return nullptr;
}

}  // namespace

bool IdentifyDwg(Reader& file, Report& report) {
    DwgHeader header;
    const DwgVersion* version = file.Read(0, header) ? KnownVersion(header) : nullptr;
    if (!version) return false;
    for (uint8_t zero : header.zeros)
        if (zero != 0) return false;
    report.Add(LineKind::Format, "AutoCAD drawing (DWG), " + std::string(version->release) +
                                     " format (" + version->mark + ")");
    uint16_t codePage = header.codePage.Value();
    report.Add(LineKind::Detail, "maintenance version " + std::to_string(header.maintenance) +
                                     ", code page " + std::to_string(codePage) +
                                     (codePage == CODE_PAGE_ANSI_1252 ? " (ANSI 1252)" : ""));
    // Zero is exempt from the check. In a file of 1000 bytes, address 999 passes and 1000 is
    // reported.
    if (uint32_t preview = header.preview.Value(); preview != 0 && preview >= file.Size())
        report.Problem("DWG preview image address " + Hex(preview) +
                       " lies past the end of the file");
    return true;
}

}  // namespace qvrc
