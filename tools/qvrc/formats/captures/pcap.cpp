// pcap captures (the classic format of libpcap): version, link type and
// snapshot length from the file header, then the packet records walked to
// count them, each checked to lie inside the file.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/captures/captures.h"
#include "formats/captures/link_types.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The magic number settles both the byte order and the unit of the time fractions, so IdentifyPcap
// reads it in both orders and picks the matching Describe. Describe refuses a major version other
// than 2 before it reports anything, then WalkPackets steps from record to record and hands back a
// Walk. Problems are therefore added before the format line, and the packet count is stated only
// when the walk reached the end of the file.
constexpr uint32_t MAGIC_MICROSECONDS = 0xA1B2C3D4;
constexpr uint32_t MAGIC_NANOSECONDS = 0xA1B23C4D;
constexpr uint16_t KNOWN_MAJOR = 2;
constexpr uint32_t LINK_TYPE_MASK = 0xFFFF;  // the upper bits say FCS lengths
constexpr uint64_t WALK_LIMIT = 1000000;     // packets counted at most

template <bool Big>
struct FileHeader {
    Field<uint32_t, Big> magic;
    Field<uint16_t, Big> versionMajor;
    Field<uint16_t, Big> versionMinor;
    Field<uint32_t, Big> thisZone;
    Field<uint32_t, Big> sigFigs;
    Field<uint32_t, Big> snapLength;
    Field<uint32_t, Big> linkType;
};
static_assert(sizeof(FileHeader<false>) == 24);
static_assert(offsetof(FileHeader<false>, linkType) == 20);

template <bool Big>
struct PacketHeader {
    Field<uint32_t, Big> seconds;
    Field<uint32_t, Big> fraction;  // micro- or nanoseconds
    Field<uint32_t, Big> capturedLength;
    Field<uint32_t, Big> originalLength;
};
static_assert(sizeof(PacketHeader<false>) == 16);

// complete tells a full count from one stopped by damage or by WALK_LIMIT. hasFirst is kept apart
// from firstSeconds because 0 is itself a possible time.
struct Walk {
    uint64_t packets = 0;
    bool complete = false;
    bool hasFirst = false;
    uint32_t firstSeconds = 0;
};

template <bool Big>
Walk WalkPackets(Reader& file, uint32_t snapLength, Report& report) {
    Walk walk;
    uint64_t at = sizeof(FileHeader<Big>);
    PacketHeader<Big> packet;
    // A file of just the 24-byte header skips the loop and counts as complete with 0 packets.
    while (at < file.Size() && walk.packets < WALK_LIMIT) {
        std::string name = "pcap packet " + std::to_string(walk.packets + 1);
        if (!file.Read(at, packet)) {
            report.Problem(name + " at offset " + std::to_string(at) + ": its header is cut short");
            return walk;
        }
        // The captured length says how many bytes are stored here, so it, and not the original
        // length, leads to the next record.
        uint32_t length = packet.capturedLength.Value();
        if (!file.Has(at + sizeof packet, length)) {
            report.Problem(name + " at offset " + std::to_string(at) + " claims " +
                           std::to_string(length) + " bytes, more than the file holds");
            return walk;
        }
        // The bytes are in the file, so this is reported and the walk goes on. A snapshot length
        // of 0 turns the check off.
        if (snapLength && length > snapLength)
            report.Problem(name + " holds " + std::to_string(length) +
                           " bytes, more than the snapshot length");
        if (!walk.packets) walk.hasFirst = true, walk.firstSeconds = packet.seconds.Value();
        ++walk.packets;
        // Each step is at least 16 bytes, and a 32-bit length cannot wrap the 64-bit offset here.
        // A packet of 60 bytes at offset 24 puts the next header at 100.
        at += sizeof packet + length;
    }
    walk.complete = at >= file.Size();
    return walk;
}

template <bool Big>
bool Describe(Reader& file, bool nanoseconds, Report& report) {
    FileHeader<Big> header;
    if (!file.Read(0, header) || header.versionMajor.Value() != KNOWN_MAJOR) return false;
    uint32_t snapLength = header.snapLength.Value();
    std::string line = "pcap network capture, version " +
                       std::to_string(header.versionMajor.Value()) + "." +
                       std::to_string(header.versionMinor.Value()) + ", " +
                       LinkTypeName(header.linkType.Value() & LINK_TYPE_MASK) +
                       ", snapshot length " + std::to_string(snapLength);
    // Big appears in no parameter of WalkPackets, so it has to be named in the call.
    Walk walk = WalkPackets<Big>(file, snapLength, report);
    if (walk.complete) line += ", " + Plural(walk.packets, "packet");
    if (nanoseconds) line += ", nanosecond times";
    if (Big) line += ", big-endian";
    report.Add(LineKind::Format, line);
    if (walk.hasFirst)
        report.Add(LineKind::Detail, "first packet at " + UtcTime(walk.firstSeconds));
    return true;
}

}  // namespace

bool IdentifyPcap(Reader& file, Report& report) {
    // A file that starts with the bytes D4 C3 B2 A1 gives 0xA1B2C3D4 in the first reading and is
    // little-endian; A1 B2 C3 D4 gives it in the second.
    uint32_t little = file.U32(0), big = file.U32(0, true);
    if (little == MAGIC_MICROSECONDS || little == MAGIC_NANOSECONDS)
        return Describe<false>(file, little == MAGIC_NANOSECONDS, report);
    if (big == MAGIC_MICROSECONDS || big == MAGIC_NANOSECONDS)
        return Describe<true>(file, big == MAGIC_NANOSECONDS, report);
    return false;
}

}  // namespace qvrc
