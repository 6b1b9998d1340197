// PlayStation executables (PS-X EXE): a 2 KiB header of load addresses and
// sizes, the region's licence text in it, then the text loaded to its
// address; the entry point must lie in that text.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char PSX_MAGIC[] = "PS-X EXE";
struct PsxHeader {
    char magic[8];
    uint8_t zeros[8];
    Le32 entry, globalPointer, textAddress, textSize;
    Le32 dataAddress, dataSize, bssAddress, bssSize;
    Le32 stackBase, stackOffset;
    uint8_t reserved[20];
    char region[60];  // "Sony Computer Entertainment Inc. for ... area"
};
static_assert(offsetof(PsxHeader, entry) == 0x10 && offsetof(PsxHeader, stackBase) == 0x30);
static_assert(offsetof(PsxHeader, region) == 0x4C);
constexpr uint64_t PSX_HEADER = 0x800;  // the text follows the header's 2 KiB

}  // namespace

bool IdentifyPsxExecutable(Reader& file, Report& report) {
    PsxHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, PSX_MAGIC)) return false;
    for (uint8_t zero : header.zeros)
        if (zero != 0) return false;
    uint32_t entry = header.entry.Value(), text = header.textAddress.Value();
    uint32_t size = header.textSize.Value();
    std::string line = "PlayStation executable (PS-X EXE), entry " + Hex(entry) + ", text of " +
                       Plural(size, "byte") + " at " + Hex(text);
    report.Add(LineKind::Format, line);
    std::string region = FieldText(report.texts, header.region, 60);
    uint32_t stack = header.stackBase.Value();
    report.Add(LineKind::Detail,
               (region.empty() ? std::string("no region text") : "region text " + Quoted(region)) +
                   (stack ? ", stack at " + Hex(stack) : ""));
    if (!file.Has(PSX_HEADER, size))
        report.Problem("PS-X EXE text of " + Plural(size, "byte") +
                       " runs past the end of the file");
    if (entry < text || entry - text >= size)
        report.Problem("PS-X EXE entry point " + Hex(entry) + " lies outside its text");
    return true;
}

}  // namespace qvrc
