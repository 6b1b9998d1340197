// Firmware that no tool here writes small: a UEFI firmware volume, as the
// published Platform Initialization documents (volume 3) lay out its header, and
// an x86 Linux kernel, as the kernel's boot protocol document lays out its
// real-mode setup header.
#include "lay_out.h"

namespace fixtures::firmware {
namespace {

constexpr size_t VOLUME_BLOCK = 0x1000, VOLUME_BLOCKS = 2;
constexpr size_t VOLUME_HEADER = 0x48;  // 56 bytes and a map of one entry and its end

// An empty volume of two 4 KiB blocks holding the firmware file system 2
// (its GUID 8C8CE578-8A3D-4F1C-9935-896185C32DD3), erased to 0xFF; the
// header's 16-bit checksum makes its words add up to zero.
Bytes FirmwareVolume() {
    Builder b(VOLUME_BLOCK * VOLUME_BLOCKS);
    b.At(VOLUME_HEADER).Fill(0xFF, VOLUME_BLOCK * VOLUME_BLOCKS - VOLUME_HEADER);
    b.At(16).ClassId(
        {0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3}});
    b.At(32).U64(VOLUME_BLOCK * VOLUME_BLOCKS).Text("_FVH").U32(0x0004FEFF);
    b.U16(VOLUME_HEADER).U16(0).U16(0).U8(0).U8(2);  // length, checksum, no extension, revision 2
    b.U32(VOLUME_BLOCKS).U32(VOLUME_BLOCK).U32(0).U32(0);
    Bytes bytes = b.Done();
    uint16_t sum = 0;
    for (size_t i = 0; i < VOLUME_HEADER; i += 2) sum += uint16_t(bytes[i] | bytes[i + 1] << 8);
    uint16_t checksum = static_cast<uint16_t>(0x10000 - sum);
    bytes[50] = static_cast<uint8_t>(checksum), bytes[51] = static_cast<uint8_t>(checksum >> 8);
    return bytes;
}

// A boot sector and one more setup sector, then 1 KiB of protected-mode
// kernel: the setup header from 0x1F1 (setup sectors, the kernel's size in
// 16-byte paragraphs, the boot flag, "HdrS", protocol 2.15, the version
// text's offset less 0x200, loaded high: a bzImage).
Bytes BzImage() {
    constexpr size_t SETUP = 2 * 512, KERNEL = 1024;
    Builder b(SETUP + KERNEL);
    b.At(0x1F1).U8(1).U16(1).U32(KERNEL / 16);
    b.At(0x1FE).U16(0xAA55).U8(0xEB).U8(0x66).Text("HdrS").U16(0x020F);
    b.At(0x20E).U16(0x100);
    b.At(0x211).U8(0x01);
    b.At(0x300).Text("6.1.0-qvr (builder@qvr) #1 SMP");
    b.At(SETUP).Fill(0x90, KERNEL);
    return b.Done();
}

}  // namespace

std::vector<Fixture> LaidOut(const Made&) {
    return {
        {"volume.fv", FirmwareVolume()},
        {"bzimage", BzImage()},
    };
}

}  // namespace fixtures::firmware
