// HDD Raw Copy Tool's disk images (.imgc): a header of five 256-byte
// fields, each a length byte and its text (the tool, its version, the
// drive's model, a field left unread, its serial number), before the
// copied disk. The layout is known from the images the tool writes; it
// publishes none.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct RawCopyField {
    uint8_t length;
    char text[255];
};
struct RawCopyHeader {
    RawCopyField tool, version, model, unknown, serial;
};
static_assert(sizeof(RawCopyField) == 256 && sizeof(RawCopyHeader) == 1280);
constexpr char TOOL_NAME[] = "HDD Raw Copy Tool";

// The field's text, or false when its length or bytes are no text.
bool FieldTextOf(const RawCopyField& field, TextPolicy texts, std::string& text) {
    for (uint8_t i = 0; i < field.length; ++i)
        if (static_cast<uint8_t>(field.text[i]) < 0x20 ||
            static_cast<uint8_t>(field.text[i]) >= 0x7F)
            return false;
    text = Printable(texts, Trimmed(std::string(field.text, field.length)), 60);
    return true;
}

}  // namespace

bool IdentifyHddRawCopy(Reader& file, Report& report) {
    RawCopyHeader header;
    std::string tool, version, model, serial;
    if (!file.Read(0, header) || !FieldTextOf(header.tool, report.texts, tool) ||
        tool != TOOL_NAME || !FieldTextOf(header.version, report.texts, version) ||
        !FieldTextOf(header.model, report.texts, model) ||
        !FieldTextOf(header.serial, report.texts, serial))
        return false;
    std::string line = "HDD Raw Copy Tool disk image";
    if (!version.empty()) line += ", tool version " + version;
    if (!model.empty()) line += ", drive " + Quoted(model);
    if (!serial.empty()) line += ", serial " + Quoted(serial);
    report.Add(LineKind::Format, line);
    if (file.Size() > sizeof header)
        report.Add(LineKind::Detail, "the disk's " + SizeText(file.Size() - sizeof header) +
                                         " follow the header at " + Hex(sizeof header));
    else
        report.Problem("HDD Raw Copy image holds no disk after its header");
    return true;
}

}  // namespace qvrc
