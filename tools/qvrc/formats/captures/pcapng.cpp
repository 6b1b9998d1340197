// pcapng captures: the section header (byte order, version, the program
// that wrote it), the first interface's link type and snapshot length, and
// the blocks walked to count interfaces and packets, each block's length
// checked against the file and against its copy at the block's end.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/captures/captures.h"
#include "formats/captures/link_types.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// IdentifyPcapng settles the byte order from the first section header and calls Describe for that
// order. WalkBlocks steps through the file, with CheckedBlock vetting each length before it is
// used to move on, and returns the totals in a Capture. SectionOptions then goes back to the first
// section for its texts, once the format line has been added. Damage stops the walk but not the
// report: what was learned is still printed, without the interface and packet counts.
constexpr uint32_t SECTION_HEADER_BLOCK = 0x0A0D0D0A;  // the same in either order
constexpr uint32_t BYTE_ORDER_MAGIC = 0x1A2B3C4D;
constexpr uint32_t INTERFACE_BLOCK = 1, OLD_PACKET_BLOCK = 2, SIMPLE_PACKET_BLOCK = 3;
constexpr uint32_t ENHANCED_PACKET_BLOCK = 6;
constexpr uint16_t OPTION_END = 0, OPTION_HARDWARE = 2, OPTION_OS = 3, OPTION_APPLICATION = 4;
constexpr uint32_t BLOCK_ALIGNMENT = 4;
constexpr uint64_t WALK_LIMIT = 1000000;  // blocks walked at most
constexpr size_t OPTION_TEXT_LIMIT = 60;

template <bool Big>
struct BlockHeader {
    Field<uint32_t, Big> type;
    Field<uint32_t, Big> totalLength;  // repeated after the body
};
static_assert(sizeof(BlockHeader<false>) == 8);

template <bool Big>
struct SectionHeader {
    BlockHeader<Big> block;
    Field<uint32_t, Big> byteOrderMagic;
    Field<uint16_t, Big> versionMajor;
    Field<uint16_t, Big> versionMinor;
    Field<uint32_t, Big> sectionLengthLow;  // -1 when not given: kept as two halves
    Field<uint32_t, Big> sectionLengthHigh;
};
static_assert(sizeof(SectionHeader<false>) == 24);
static_assert(offsetof(SectionHeader<false>, versionMajor) == 12);

template <bool Big>
struct InterfaceDescription {
    BlockHeader<Big> block;
    Field<uint16_t, Big> linkType;
    Field<uint16_t, Big> reserved;
    Field<uint32_t, Big> snapLength;
};
static_assert(sizeof(InterfaceDescription<false>) == 16);

template <bool Big>
struct OptionHeader {
    Field<uint16_t, Big> code;
    Field<uint16_t, Big> length;  // of the value, before its padding
};
static_assert(sizeof(OptionHeader<false>) == 4);

// interfaces counts the description blocks met, while linkType and snapLength come from the first
// of them and are shown only when hasInterface is set.
struct Capture {
    uint64_t interfaces = 0, packets = 0, sections = 0;
    bool complete = false;
    bool hasInterface = false;
    uint16_t linkType = 0;
    uint32_t snapLength = 0;
};

// Rounds up to a multiple of 4: 5 gives (5 + 3) / 4 * 4 = 8, while 0 and 8 stay as they are. The
// 64-bit type lets an option length of 65535 become 65536 without wrapping.
uint64_t Padded(uint64_t length) {
    return (length + BLOCK_ALIGNMENT - 1) / BLOCK_ALIGNMENT * BLOCK_ALIGNMENT;
}

// The section header's text options: which program on which system wrote it.
template <bool Big>
void SectionOptions(Reader& file, uint64_t end, Report& report) {
    // Shown in this order, the program that wrote the capture first.
    constexpr uint16_t SHOWN[] = {OPTION_APPLICATION, OPTION_OS, OPTION_HARDWARE};
    // KINDS, SHOWN and texts share one index, so an entry added or moved in one must be matched in
    // the others.
    constexpr LineKind KINDS[] = {LineKind::WrittenBy, LineKind::System, LineKind::Hardware};
    std::string texts[3];
    OptionHeader<Big> option;
    // The caller's `end` leaves out the repeated block length, so that is not taken for an option.
    // A section block of 28 bytes gives an end of 24, where the options would start, and the loop
    // does not run.
    for (uint64_t at = sizeof(SectionHeader<Big>); at + sizeof option <= end;) {
        if (!file.Read(at, option) || option.code.Value() == OPTION_END) break;
        uint16_t code = option.code.Value(), length = option.length.Value();
        // A value that overruns the block ends the scan, but the texts gathered so far are still
        // reported.
        if (at + sizeof option + length > end) break;
        // The first non-empty text for a code is kept and later ones are ignored. Options with
        // other codes match nothing here and are stepped over.
        for (size_t i = 0; i < 3; ++i)
            if (code == SHOWN[i] && texts[i].empty())
                texts[i] = FieldText(report.texts, file, at + sizeof option, length,
                                     TextCoding::Utf8, OPTION_TEXT_LIMIT);
        // The stated length leaves out the padding, so it is added to land on the next option: a
        // value of 5 bytes moves on by 4 + 8 = 12.
        at += sizeof option + Padded(length);
    }
    for (size_t i = 0; i < 3; ++i)
        if (!texts[i].empty()) report.Add(KINDS[i], Quoted(texts[i]));
}

// Every block's length: at least a header and its copy, aligned, inside
// the file, and equal to the copy at its end.
template <bool Big>
bool CheckedBlock(Reader& file, uint64_t at, BlockHeader<Big>& block, Report& report) {
    if (!file.Read(at, block)) {
        report.Problem("pcapng block at offset " + std::to_string(at) +
                       ": its header is cut short");
        return false;
    }
    uint32_t length = block.totalLength.Value();
    Field<uint32_t, Big> copy;
    // The tests run in this order for a reason: the minimum of 8 + 4 = 12 bytes keeps the copy's
    // offset behind the header, and the block must lie in the file before its copy is read. The
    // minimum also makes the walk advance; a length of 0 would leave it on the same block.
    if (length < sizeof block + sizeof copy || length % BLOCK_ALIGNMENT || !file.Has(at, length) ||
        !file.Read(at + length - sizeof copy, copy) || copy.Value() != length) {
        report.Problem("pcapng block at offset " + std::to_string(at) + " claims length " +
                       std::to_string(length) + ", which the file does not hold");
        return false;
    }
    return true;
}

template <bool Big>
Capture WalkBlocks(Reader& file, Report& report) {
    Capture capture;
    BlockHeader<Big> block;
    uint64_t at = 0, walked = 0;
    for (; at < file.Size() && walked < WALK_LIMIT; ++walked) {
        // Returning here leaves complete false, so Describe drops the counts gathered so far.
        if (!CheckedBlock(file, at, block, report)) return capture;
        uint32_t type = block.type.Value();
        if (type == SECTION_HEADER_BLOCK) ++capture.sections;
        if (type == OLD_PACKET_BLOCK || type == SIMPLE_PACKET_BLOCK ||
            type == ENHANCED_PACKET_BLOCK)
            ++capture.packets;
        // The increment runs for each interface block, but the body only for the first, when the
        // count was still 0.
        if (type == INTERFACE_BLOCK && capture.interfaces++ == 0) {
            InterfaceDescription<Big> description;
            capture.hasInterface = file.Read(at, description);
            capture.linkType = description.linkType.Value();
            capture.snapLength = description.snapLength.Value();
        }
        at += block.totalLength.Value();
    }
    // False when WALK_LIMIT stopped the loop with bytes left, so a partial count is not shown as
    // the total.
    capture.complete = at >= file.Size();
    return capture;
}

template <bool Big>
void Describe(Reader& file, const SectionHeader<Big>& section, Report& report) {
    Capture capture = WalkBlocks<Big>(file, report);
    std::string line = "pcapng network capture, version " +
                       std::to_string(section.versionMajor.Value()) + "." +
                       std::to_string(section.versionMinor.Value());
    if (capture.hasInterface)
        line += ", " + LinkTypeName(capture.linkType) + ", snapshot length " +
                std::to_string(capture.snapLength);
    if (capture.complete)
        line += ", " + Plural(capture.interfaces, "interface") + ", " +
                Plural(capture.packets, "packet");
    // Unlike the counts above, this is shown after an incomplete walk too, as the sections met so
    // far.
    if (capture.sections > 1) line += ", " + Plural(capture.sections, "section");
    if (Big) line += ", big-endian";
    report.Add(LineKind::Format, line);
    // Below 24 + 4 = 28 bytes there is no room for the header and the length's copy, and the
    // options are not looked for.
    uint32_t length = section.block.totalLength.Value();
    if (length >= sizeof section + sizeof(uint32_t))
        SectionOptions<Big>(file, length - sizeof(uint32_t), report);
}

}  // namespace

bool IdentifyPcapng(Reader& file, Report& report) {
    SectionHeader<false> little;
    SectionHeader<true> big;
    // The block type reads the same in both orders, so the little-endian view can test it before
    // the order is known.
    if (!file.Read(0, little) || little.block.type.Value() != SECTION_HEADER_BLOCK) return false;
    // The same 24 bytes are read again in the other order; the first read has already shown that
    // the file holds them.
    file.Read(0, big);
    // The bytes 4D 3C 2B 1A match here and 1A 2B 3C 4D match in the big-endian view. If neither
    // does, nothing has been reported yet and the file is left to other recognisers.
    if (little.byteOrderMagic.Value() == BYTE_ORDER_MAGIC)
        Describe(file, little, report);
    else if (big.byteOrderMagic.Value() == BYTE_ORDER_MAGIC)
        Describe(file, big, report);
    else
        return false;
    return true;
}

}  // namespace qvrc
