// InstallShield cabinets (data1.cab, data1.hdr): a common header giving the
// format's version, coded one of two ways, and where the cabinet
// descriptor lies.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char INSTALLSHIELD_MAGIC[] = "ISc(";
struct InstallShieldHeader {
    char magic[4];
    Le32 version, volumeInfo, descriptorOffset, descriptorSize;
};
static_assert(sizeof(InstallShieldHeader) == 20 &&
              offsetof(InstallShieldHeader, descriptorOffset) == 12);
// The top byte tells the coding: 1 keeps the major version in bits 12-15,
// 2 and 4 keep it times 100 in the low 16 bits.
constexpr uint32_t CODING_SHIFT = 24, NIBBLE_CODING = 1, HUNDREDS_CODING = 2,
                   HUNDREDS_CODING_NEW = 4;
constexpr uint32_t NIBBLE_SHIFT = 12, NIBBLE_MASK = 0xF, HUNDREDS_MASK = 0xFFFF;

// 0 when the version is coded in no way known.
uint32_t MajorVersion(uint32_t version) {
    uint32_t coding = version >> CODING_SHIFT;
    if (coding == NIBBLE_CODING) return version >> NIBBLE_SHIFT & NIBBLE_MASK;
    if (coding == HUNDREDS_CODING || coding == HUNDREDS_CODING_NEW)
        return (version & HUNDREDS_MASK) / 100;
    return 0;
}

}  // namespace

bool IdentifyInstallShieldCab(Reader& file, Report& report) {
    InstallShieldHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, INSTALLSHIELD_MAGIC)) return false;
    uint32_t major = MajorVersion(header.version.Value());
    uint32_t offset = header.descriptorOffset.Value(), size = header.descriptorSize.Value();
    // A later volume of a set may leave the descriptor to the first.
    bool placed = (offset == 0 && size == 0) || file.Has(offset, size);
    if (major == 0 || !placed) return false;
    report.Add(LineKind::Format, "InstallShield cabinet, version " + std::to_string(major));
    report.Add(LineKind::Detail,
               "header version " + Hex(header.version.Value()) +
                   (size ? ", cabinet descriptor of " + Plural(size, "byte") + " at " + Hex(offset)
                         : ", no cabinet descriptor (a later volume)"));
    report.compressedAs = "cabinet data";
    return true;
}

}  // namespace qvrc
