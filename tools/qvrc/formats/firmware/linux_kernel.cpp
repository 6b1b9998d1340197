// Linux kernels for x86 as boot loaders load them (bzImage): the real-mode
// setup's header of the x86 boot protocol, its version and the kernel's
// own version text, and the protected-mode kernel the header sizes.
#include <algorithm>
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/firmware/firmware.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The setup header, from offset 0x1F1 of the boot sector on.
constexpr uint64_t SETUP_HEADER = 0x1F1;
struct SetupHeader {
    uint8_t setupSectors;
    Le16 rootReadOnly;
    Le32 systemParagraphs;  // the protected-mode code, in 16-byte units
    Le16 ramSize, videoMode, rootDevice, bootFlag;
    uint8_t jump[2];
    char signature[4];  // "HdrS"
    Le16 version;
    Le32 realModeSwitch;
    Le16 startSystem, kernelVersion;  // the text's offset, less 0x200
    uint8_t loaderType, loadFlags;
};
static_assert(offsetof(SetupHeader, systemParagraphs) == 0x1F4 - SETUP_HEADER);
static_assert(offsetof(SetupHeader, bootFlag) == 0x1FE - SETUP_HEADER);
static_assert(offsetof(SetupHeader, signature) == 0x202 - SETUP_HEADER);
static_assert(offsetof(SetupHeader, kernelVersion) == 0x20E - SETUP_HEADER);
static_assert(offsetof(SetupHeader, loadFlags) == 0x211 - SETUP_HEADER);
constexpr uint16_t BOOT_FLAG = 0xAA55;
constexpr uint16_t PROTOCOL_MIN = 0x0200, PROTOCOL_MAX = 0x02FF;
constexpr uint8_t LOADED_HIGH = 0x01;  // a bzImage, loaded at 1 MiB
constexpr uint64_t SECTOR = 512, PARAGRAPH = 16, VERSION_BASE = 0x200;
constexpr uint8_t SETUP_SECTORS_ZERO_MEANS = 4;
constexpr size_t VERSION_LIMIT = 80;

struct Kernel {
    SetupHeader header;
    uint64_t size;        // the setup and the kernel as the header sizes them
    std::string version;  // the kernel's own text, up to its first blank
};

bool ReadKernel(TextPolicy texts, Reader& file, Kernel& k) {
    const SetupHeader& h = k.header;
    if (!file.Read(SETUP_HEADER, k.header) || h.bootFlag.Value() != BOOT_FLAG ||
        !HasSignature(h.signature, "HdrS") || h.version.Value() < PROTOCOL_MIN ||
        h.version.Value() > PROTOCOL_MAX)
        return false;
    uint64_t setup =
        (uint64_t(h.setupSectors ? h.setupSectors : SETUP_SECTORS_ZERO_MEANS) + 1) * SECTOR;
    k.size = setup + uint64_t(h.systemParagraphs.Value()) * PARAGRAPH;
    uint64_t text = uint64_t(h.kernelVersion.Value()) + VERSION_BASE;
    std::string version =
        h.kernelVersion.Value() && text < setup ? TextBeforeNul(file, text, VERSION_LIMIT) : "";
    k.version = Printable(texts, version.substr(0, version.find(' ')), VERSION_LIMIT);
    return true;
}

std::string ProtocolText(const SetupHeader& h) {
    uint16_t version = h.version.Value();
    return std::to_string(version >> 8) + "." + (version % 256 < 10 ? "0" : "") +
           std::to_string(version % 256);
}

}  // namespace

bool IdentifyBzImage(Reader& file, Report& report) {
    Kernel k;
    if (!ReadKernel(report.texts, file, k)) return false;
    bool high = k.header.loadFlags & LOADED_HIGH;
    report.Add(LineKind::Format, std::string("Linux kernel x86 boot executable (") +
                                     (high ? "bzImage" : "zImage") + "), boot protocol " +
                                     ProtocolText(k.header) +
                                     (k.version.empty() ? "" : ", version " + k.version));
    // The kernel's size is rounded up to whole paragraphs.
    if (k.size > file.Size() + PARAGRAPH - 1)
        report.Problem("kernel is shorter than its " + Plural(k.size, "byte") + " (truncated?)");
    return true;
}

bool ProveBzImage(Reader& object, const ProofContext&, ObjectProof& proof) {
    Kernel k;
    if (!ReadKernel(TextPolicy::Cut, object, k) || !(k.header.loadFlags & LOADED_HIGH) ||
        k.size > object.Size() + PARAGRAPH - 1)
        return false;
    proof = {"Linux kernel (bzImage)", k.version.empty() ? "" : "version " + k.version, true,
             std::min(k.size, object.Size()), false};
    return true;
}

}  // namespace qvrc
