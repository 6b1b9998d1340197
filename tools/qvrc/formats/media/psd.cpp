// Photoshop documents (PSD, and PSB for large ones): size, depth, channels
// and colour mode from the file header.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognizes a Photoshop document by its signature and version, then turns the fixed 26-byte
// big-endian header into a single Format line. Size, depth, colour mode and channel count come
// straight from that header, and nothing after it is read.
struct PsdHeader {
    char signature[4];  // "8BPS"
    Be16 version;       // 1: PSD, 2: PSB
    uint8_t reserved[6];
    Be16 channels;
    Be32 height, width;
    Be16 depth, mode;
};
static_assert(offsetof(PsdHeader, height) == 14 && sizeof(PsdHeader) == 26);
constexpr uint16_t PSD_VERSION = 1, PSB_VERSION = 2;

// Null for 5, 6 and everything from 10 up, so the caller must test the result before using it; 4
// gives "CMYK".
const char* ColourMode(uint16_t mode) {
    static const char* const modes[] = {"bitmap", "grayscale", "indexed",      "RGB",     "CMYK",
                                        nullptr,  nullptr,     "multichannel", "duotone", "Lab"};
    return mode < sizeof modes / sizeof modes[0] ? modes[mode] : nullptr;
}

}  // namespace

bool IdentifyPsd(Reader& file, Report& report) {
    PsdHeader h;
    if (!file.Matches(0, "8BPS")) return false;
    // A header cut short counts as version 0, which the next test refuses, so the fields of `h`
    // are used only after a whole read.
    uint16_t version = file.Read(0, h) ? h.version.Value() : 0;
    if (version != PSD_VERSION && version != PSB_VERSION) return false;
    std::string line = std::string(version == PSB_VERSION ? "Photoshop large document (PSB)"
                                                          : "Photoshop image (PSD)") +
                       ", " + std::to_string(h.width.Value()) + " x " +
                       std::to_string(h.height.Value()) + ", " + std::to_string(h.depth.Value()) +
                       "-bit";
    if (const char* mode = ColourMode(h.mode.Value())) line += std::string(" ") + mode;
    report.Add(LineKind::Format, line + ", " + Plural(h.channels.Value(), "channel"));
    return true;
}

}  // namespace qvrc
