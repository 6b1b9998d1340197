/*
 * Turns a capture's link-layer type number into text for the report, by a linear search of a
 * constant table. Numbers not in the table still get a text, as a numbered user type or as the
 * bare number, so callers need no error path.
 */
#include "formats/captures/link_types.h"

namespace qvrc {
namespace {

struct LinkType {
    uint16_t number;
    const char* name;
};

// The common ones of the published list of link-layer header types.
constexpr LinkType LINK_TYPES[] = {
    {0, "BSD loopback"},
    {1, "Ethernet"},
    {6, "IEEE 802.5 Token Ring"},
    {8, "SLIP"},
    {9, "PPP"},
    {10, "FDDI"},
    {50, "PPP in HDLC framing"},
    {51, "PPPoE"},
    {100, "ATM RFC 1483"},
    {101, "raw IP"},
    {104, "Cisco HDLC"},
    {105, "IEEE 802.11"},
    {107, "Frame Relay"},
    {108, "OpenBSD loopback"},
    {113, "Linux cooked (SLL)"},
    {119, "IEEE 802.11 with Prism header"},
    {127, "IEEE 802.11 with radiotap header"},
    {187, "Bluetooth HCI H4"},
    {189, "Linux USB"},
    {192, "PPI"},
    {195, "IEEE 802.15.4"},
    {201, "Bluetooth HCI H4 with direction"},
    {215, "IEEE 802.15.4 without FCS"},
    {220, "Linux USB (memory-mapped)"},
    {227, "SocketCAN"},
    {228, "raw IPv4"},
    {229, "raw IPv6"},
    {235, "DVB-CI"},
    {239, "Linux netlink"},
    {249, "USBPcap"},
    {252, "Wireshark upper PDU"},
    {276, "Linux cooked v2 (SLL2)"},
};

constexpr uint32_t USER_FIRST = 147, USER_LAST = 162;  // kept for private use

}  // namespace

std::string LinkTypeName(uint32_t linkType) {
    // The table's 16-bit numbers are widened for the comparison, so 65537 is not taken for
    // Ethernet's 1.
    for (const LinkType& type : LINK_TYPES)
        if (type.number == linkType) return type.name;
    // Counted from the start of the range: 147 gives "user link type 0" and 162 gives 15.
    if (linkType >= USER_FIRST && linkType <= USER_LAST)
        return "user link type " + std::to_string(linkType - USER_FIRST);
    return "link type " + std::to_string(linkType);
}

}  // namespace qvrc
