// Network captures: pcapng and the classic pcap format. A pcapng file's
// first bytes also pass for a .pyc header, so these come first.
#include <string>

#include "formats/formats.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// pcapng: the section header block, its type a palindrome of CR and LF
// (so that line-end conversion shows), then a byte-order magic.
constexpr uint32_t PCAPNG_SECTION = 0x0A0D0D0A, PCAPNG_ORDER = 0x1A2B3C4D;
#pragma pack(push, 1)
struct PcapngSection {
    Le32 type, length, order;
    Le16 major, minor;
};
struct PcapHeader {
    Le32 magic;
    Le16 major, minor;
    Le32 zone, accuracy, snapshot, link;
};
#pragma pack(pop)
static_assert(sizeof(PcapngSection) == 16);
static_assert(sizeof(PcapHeader) == 24);

// pcap: a magic in the writer's byte order, microsecond or nanosecond times.
constexpr uint32_t PCAP_MICRO = 0xA1B2C3D4, PCAP_NANO = 0xA1B23C4D;
constexpr uint32_t LINK_ETHERNET = 1, LINK_RAW = 101, LINK_LINUX_COOKED = 113;

uint32_t Swapped(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }
uint16_t Swapped(uint16_t v) { return static_cast<uint16_t>(v >> 8 | v << 8); }

std::string LinkName(uint32_t link) {
    if (link == LINK_ETHERNET) return "Ethernet";
    if (link == LINK_RAW) return "raw IP";
    if (link == LINK_LINUX_COOKED) return "Linux cooked";
    return "link type " + std::to_string(link);
}

bool IdentifyPcapng(Reader& file, Report& report) {
    PcapngSection block;
    if (!file.Read(0, block) || block.type.Value() != PCAPNG_SECTION) return false;
    uint32_t order = block.order.Value();
    bool big = order == Swapped(PCAPNG_ORDER);
    if (order != PCAPNG_ORDER && !big) return false;
    uint16_t major = block.major.Value(), minor = block.minor.Value();
    if (big) major = Swapped(major), minor = Swapped(minor);
    report.Add(LineKind::Format, std::string("pcapng network capture, ") +
                                     (big ? "big-endian" : "little-endian") + ", version " +
                                     std::to_string(major) + "." + std::to_string(minor));
    uint32_t length = big ? Swapped(block.length.Value()) : block.length.Value();
    if (length < sizeof block || length % 4 != 0 || !file.Has(0, length))
        report.Problem("pcapng section header block length " + std::to_string(length) +
                       " does not fit the file");
    return true;
}

bool IdentifyPcap(Reader& file, Report& report) {
    PcapHeader header;
    if (!file.Read(0, header)) return false;
    uint32_t magic = header.magic.Value();
    bool big = magic == Swapped(PCAP_MICRO) || magic == Swapped(PCAP_NANO);
    if (big) magic = Swapped(magic);
    if (magic != PCAP_MICRO && magic != PCAP_NANO) return false;
    auto order = [big](auto v) { return big ? Swapped(v) : v; };
    uint16_t major = order(header.major.Value()), minor = order(header.minor.Value());
    std::string line = "pcap network capture, version " + std::to_string(major) + "." +
                       std::to_string(minor) + ", " + LinkName(order(header.link.Value())) +
                       (magic == PCAP_NANO ? ", nanosecond times" : "");
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace

bool IdentifyCapture(Reader& file, Report& report) {
    return IdentifyPcapng(file, report) || IdentifyPcap(file, report);
}

}  // namespace qvrc
