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
// Both records are in the writer's byte order.
struct PcapngSection {
    Either32 type, length, order;
    Either16 major, minor;
};
struct PcapHeader {
    Either32 magic;
    Either16 major, minor;
    Either32 zone, accuracy, snapshot, link;
};
static_assert(sizeof(PcapngSection) == 16);
static_assert(sizeof(PcapHeader) == 24);

// pcap: a magic in the writer's byte order, microsecond or nanosecond times.
constexpr uint32_t PCAP_MICRO = 0xA1B2C3D4, PCAP_NANO = 0xA1B23C4D;
constexpr uint32_t LINK_ETHERNET = 1, LINK_RAW = 101, LINK_LINUX_COOKED = 113;

std::string LinkName(uint32_t link) {
    if (link == LINK_ETHERNET) return "Ethernet";
    if (link == LINK_RAW) return "raw IP";
    if (link == LINK_LINUX_COOKED) return "Linux cooked";
    return "link type " + std::to_string(link);
}

bool IdentifyPcapng(Reader& file, Report& report) {
    PcapngSection block;
    if (!file.Read(0, block) || block.type.Value(false) != PCAPNG_SECTION) return false;
    bool big = block.order.Value(true) == PCAPNG_ORDER;
    if (block.order.Value(false) != PCAPNG_ORDER && !big) return false;
    uint16_t major = block.major.Value(big), minor = block.minor.Value(big);
    report.Add(LineKind::Format, std::string("pcapng network capture, ") +
                                     (big ? "big-endian" : "little-endian") + ", version " +
                                     std::to_string(major) + "." + std::to_string(minor));
    uint32_t length = block.length.Value(big);
    if (length < sizeof block || length % 4 != 0 || !file.Has(0, length))
        report.Problem("pcapng section header block length " + std::to_string(length) +
                       " does not fit the file");
    return true;
}

bool IdentifyPcap(Reader& file, Report& report) {
    PcapHeader header;
    if (!file.Read(0, header)) return false;
    uint32_t swapped = header.magic.Value(true);
    bool big = swapped == PCAP_MICRO || swapped == PCAP_NANO;
    uint32_t magic = header.magic.Value(big);
    if (magic != PCAP_MICRO && magic != PCAP_NANO) return false;
    uint16_t major = header.major.Value(big), minor = header.minor.Value(big);
    std::string line = "pcap network capture, version " + std::to_string(major) + "." +
                       std::to_string(minor) + ", " + LinkName(header.link.Value(big)) +
                       (magic == PCAP_NANO ? ", nanosecond times" : "");
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace

bool IdentifyCapture(Reader& file, Report& report) {
    return IdentifyPcapng(file, report) || IdentifyPcap(file, report);
}

}  // namespace qvrc
