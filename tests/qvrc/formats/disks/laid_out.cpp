// File systems and disk images that no tool here writes, laid out from
// their published formats; and real tools' images damaged.
#include "damage.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fixtures::disks {
namespace {

// A bcachefs superblock, 4 KiB in, as published: its versions 16 bytes
// into it, its magic UUID at 24 (that of early releases, or the current
// one), the user's UUID at 56 and the label at 72. No tool here writes the
// file system.
Bytes Bcachefs(bool current, uint16_t version) {
    const uint8_t early[16] = {0xC6, 0x85, 0x73, 0xF6, 0x4E, 0x1A, 0x45, 0xCA,
                               0x82, 0x65, 0xF5, 0x7F, 0x48, 0xBA, 0x6D, 0x81};
    const uint8_t now[16] = {0xC6, 0x85, 0x73, 0xF6, 0x66, 0xCE, 0x90, 0xA9,
                             0xD9, 0x6A, 0x60, 0xCF, 0x80, 0x3D, 0xF7, 0xEF};
    Builder b(8192);
    b.At(4096 + 16).U16(version).U16(version).At(4096 + 24);
    for (uint8_t byte : current ? now : early) b.U8(byte);
    b.At(4096 + 56).U32BE(0x4FA11B1E).U32BE(0x75E64210).U32BE(0x916734E1).U32BE(0x769C0FE1);
    b.At(4096 + 72).Text("qvrdata");
    return b.Done();
}

// An image of HDD Raw Copy Tool: five 256-byte fields, each a length byte
// and text (the tool, its version, the drive's model, one more field, the
// drive's serial), as the tool writes them (it publishes no layout); then
// the copied disk.
Bytes HddRawCopy() {
    Builder b(1280 + 512);
    const char* fields[] = {"HDD Raw Copy Tool", "1.10", "QVRDISK 500", "0000", "QVR0123456"};
    for (size_t i = 0; i < 5; ++i) b.At(256 * i).U8(std::string(fields[i]).size()).Text(fields[i]);
    return b.At(1280 + 510).U8(0x55).U8(0xAA).Done();
}

// An HFS+ volume header 1 KiB in, as published; no tool here makes HFS+.
Bytes HfsPlus() {
    Builder b(4096);
    b.At(1024)
        .Text("H+")
        .U16BE(4)
        .U32BE(0x100)
        .Text("10.0")
        .At(1024 + 32)
        .U32BE(12)
        .U32BE(3)
        .U32BE(4096)
        .U32BE(1);  // one block: the image holds the whole volume
    return b.Done();
}

// A disk image's "koly" trailer, as published: version 4, 512 bytes, its
// property list and sector count; no tool here writes disk images.
Bytes Dmg() {
    Builder b(1024 + 512);
    b.At(1024)
        .Text("koly")
        .U32BE(4)
        .U32BE(512)
        .At(1024 + 216)
        .U64BE(600)
        .U64BE(300)
        .At(1024 + 492)
        .U64BE(20480);
    return b.Done();
}

const std::vector<Damage> DAMAGES = {
    {"disks/fat12.img", "fat12-cut", 4096, 0, ""},
    {"disks/fat32.img", "fat32-cut", 65536, 0, ""},
    {"disks/ext4.img", "ext4-cut-after-superblock", 2048, 0, ""},
    {"disks/ntfs.img", "ntfs-cut-before-volume-file", 4096, 0, ""},
    {"disks/exfat.img", "exfat-cut", 4096, 0, ""},
    {"disks/mbr.img", "mbr-first-sector-only", 512, 0, ""},
    {"disks/gpt.img", "gpt-cut-before-entries", 1024, 0, ""},
    {"disks/gpt.img", "gpt-huge-entry-count", KEEP, 512 + 80, std::string("\xFF\xFF\xFF\xFF", 4)},
    {"disks/gpt-fs.img", "gpt-cut-in-second-boot-sector", 10240 * 512 + 100, 0, ""},
    {"disks/mbr-fs.img", "mbr-cut-in-superblock", 10240 * 512 + 1024 + 60, 0, ""},
    {"disks/mbr-fs.img", "mbr-partition-smaller-than-its-file-system", KEEP, 446 + 12,
     std::string("\x00\x10", 2)},
    {"disks/udf.img", "udf-cut-in-anchor", 256 * 512 + 10, 0, ""},
    {"disks/udf.img", "udf-huge-sequence-location", KEEP, 256 * 512 + 20,
     std::string("\xFF\xFF\xFF\x7F", 4)},
    {"disks/udf.img", "udf-cut-in-partition", 1024 * 1024, 0, ""},
    {"disks/disc.iso", "iso-cut-after-descriptor", 0x8000 + 2048 + 10, 0, ""},
    {"disks/disc.iso", "iso-cut-in-descriptor", 0x8000 + 100, 0, ""},
    {"disks/disk.vpc", "vhd-cut-before-footer", 2048, 0, ""},
    {"disks/disk.vhdx", "vhdx-cut-before-regions", 0x30000, 0, ""},
    {"disks/disk.vmdk", "vmdk-huge-descriptor-offset", KEEP, 28,
     std::string("\xFF\xFF\xFF\x0F", 4)},
    {"disks/disk.qcow2", "qcow2-cut-in-header", 40, 0, ""},
    {"disks/overlay.qcow2", "qcow2-huge-backing-offset", KEEP, 8,
     std::string("\x0F\xFF\xFF\xFF", 4)},
    {"disks/disk.vdi", "vdi-cut-in-header", 100, 0, ""},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"bcachefs", Bcachefs(false, 1026)},
        {"bcachefs-current", Bcachefs(true, 26)},
        {"hdd-raw-copy.imgc", HddRawCopy()},
        {"hfsplus", HfsPlus()},
        {"dmg", Dmg()},
        {"weak-boot-signature", Builder(512).At(510).U8(0x55).U8(0xAA).Done()},
        {"weak-ext-magic", Builder(2048).At(1024 + 56).U16(0xEF53).Done()},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::disks
