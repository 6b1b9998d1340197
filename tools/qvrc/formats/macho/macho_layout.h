// Mach-O's structures as the format defines them: the thin header and the
// load commands the scanner reads, in the byte order the magic gives, and
// the universal (fat) header, which is always big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "read/layout.h"

namespace qvrc::macho {

// Gives the scanner record types that file bytes are read straight into, plus the numbers their
// decoded fields are compared with. A thin file's fields are Either types, decoded through
// Value(big), so the byte order has to be settled from the magic before any other field means
// anything. Universal headers use Be types and need no such flag. The assertions at the end pin
// sizes and offsets, since padding would shift every later field.
constexpr uint32_t MH_MAGIC = 0xFEEDFACE;  // as read big-endian
// The magic byte-swapped: a file starting CE FA ED FE reads big-endian as this value, so its
// fields are little-endian.
constexpr uint32_t MH_CIGAM = 0xCEFAEDFE;
constexpr uint32_t MH_MAGIC_64 = 0xFEEDFACF;
constexpr uint32_t MH_CIGAM_64 = 0xCFFAEDFE;
// Java class files start with the same four bytes, so this magic alone does not prove a universal
// binary.
constexpr uint32_t FAT_MAGIC = 0xCAFEBABE;
constexpr uint32_t FAT_MAGIC_64 = 0xCAFEBABF;

constexpr uint32_t MH_OBJECT = 1;

// ORed into the 32-bit family's number: x86 is 7, so x86_64 is 0x01000007.
constexpr uint32_t CPU_ARCH_ABI64 = 0x01000000;
constexpr uint32_t CPU_ARCH_ABI64_32 = 0x02000000;

constexpr uint32_t LC_SEGMENT = 0x1;
constexpr uint32_t LC_SYMTAB = 0x2;
constexpr uint32_t LC_UNIXTHREAD = 0x5;
constexpr uint32_t LC_LOAD_DYLIB = 0xC;
constexpr uint32_t LC_ID_DYLIB = 0xD;
// On disk this command also carries LC_REQ_DYLD (0x80000000), as do the re-export and upward ones,
// so it appears as 0x80000018 and matches only with that bit masked off.
constexpr uint32_t LC_LOAD_WEAK_DYLIB = 0x18;
constexpr uint32_t LC_SEGMENT_64 = 0x19;
constexpr uint32_t LC_REEXPORT_DYLIB = 0x1F;
constexpr uint32_t LC_LAZY_LOAD_DYLIB = 0x20;
constexpr uint32_t LC_LOAD_UPWARD_DYLIB = 0x23;
constexpr uint32_t LC_UUID = 0x1B;
constexpr uint32_t LC_CODE_SIGNATURE = 0x1D;
constexpr uint32_t LC_VERSION_MIN_MACOSX = 0x24;
constexpr uint32_t LC_VERSION_MIN_IPHONEOS = 0x25;
constexpr uint32_t LC_VERSION_MIN_TVOS = 0x2F;
constexpr uint32_t LC_VERSION_MIN_WATCHOS = 0x30;
constexpr uint32_t LC_BUILD_VERSION = 0x32;
constexpr uint32_t LC_MAIN = 0x28;  // with LC_REQ_DYLD set

// A segment's initial protection.
constexpr uint32_t VM_PROT_WRITE = 0x2;
constexpr uint32_t VM_PROT_EXECUTE = 0x4;

struct MachHeader {
    Either32 magic, cputype, cpusubtype, filetype, ncmds, sizeofcmds, flags;
};
struct MachHeader64 {  // the load commands follow either header
    MachHeader header;
    Either32 reserved;
};
// The prefix shared by the load commands. cmdsize counts these 8 bytes and any trailing data, so
// the next command starts cmdsize bytes after this one.
struct LoadCommand {
    Either32 cmd, cmdsize;
};
// ntools BuildToolVersion records follow: two tools make a cmdsize of 24 + 2 * 8 = 40.
struct BuildVersionCommand {
    Either32 cmd, cmdsize, platform, minos, sdk, ntools;
};
struct BuildToolVersion {
    Either32 tool, version;
};
// Versions pack as 16.8.8 bits: 0x000A0F00 is 10.15.0.
struct VersionMinCommand {
    Either32 cmd, cmdsize, version, sdk;
};
struct LinkeditDataCommand {
    Either32 cmd, cmdsize, dataoff, datasize;
};
struct UuidCommand {
    Either32 cmd, cmdsize;
    uint8_t uuid[16];
};
// name is the string's offset from the start of this command, not a file offset.
struct DylibCommand {
    Either32 cmd, cmdsize, name, timestamp, current_version, compatibility_version;
};
struct SegmentCommand {
    Either32 cmd, cmdsize;
    // A 16-character name fills the array with no terminating NUL, so reads of it must be bounded.
    char segname[16];
    Either32 vmaddr, vmsize, fileoff, filesize, maxprot, initprot, nsects, flags;
};
// nsects Section64 records follow directly, the first 72 bytes from the command's start.
struct SegmentCommand64 {
    Either32 cmd, cmdsize;
    char segname[16];
    Either64 vmaddr, vmsize, fileoff, filesize;
    Either32 maxprot, initprot, nsects, flags;
};
struct Section32 {
    char sectname[16], segname[16];
    Either32 addr, size, offset, align, reloff, nreloc, flags, reserved1, reserved2;
};
struct Section64 {
    char sectname[16], segname[16];
    Either64 addr, size;
    Either32 offset, align, reloff, nreloc, flags, reserved1, reserved2, reserved3;
};
struct EntryPointCommand {  // LC_MAIN
    Either32 cmd, cmdsize;
    Either64 entryoff, stacksize;  // entryoff: the file offset of main() in __TEXT
};
// count is in 4-byte words, so ReadThreadState multiplies it by 4 before checking that the program
// counter fits.
struct ThreadCommand {  // LC_UNIXTHREAD; the thread state of `count` words follows
    Either32 cmd, cmdsize, flavor, count;
};
struct FatHeader {
    Be32 magic, nfat_arch;
};
// offset is from the start of the universal file; align is a power-of-two exponent, so 14 means
// 16384 bytes.
struct FatArch {
    Be32 cputype, cpusubtype, offset, size, align;
};
struct FatArch64 {
    Be32 cputype, cpusubtype;
    Be64 offset, size;
    Be32 align, reserved;
};

static_assert(sizeof(MachHeader) == 28 && sizeof(MachHeader64) == 32);
static_assert(offsetof(MachHeader, filetype) == 12);
static_assert(offsetof(MachHeader, sizeofcmds) == 20);
static_assert(sizeof(LoadCommand) == 8);
static_assert(sizeof(BuildVersionCommand) == 24);
static_assert(offsetof(BuildVersionCommand, minos) == 12);
static_assert(sizeof(BuildToolVersion) == 8);
static_assert(sizeof(VersionMinCommand) == 16);
static_assert(sizeof(LinkeditDataCommand) == 16);
static_assert(sizeof(UuidCommand) == 24);
static_assert(sizeof(DylibCommand) == 24);
static_assert(offsetof(DylibCommand, name) == 8);
static_assert(sizeof(SegmentCommand) == 56);
static_assert(offsetof(SegmentCommand, nsects) == 48);
static_assert(sizeof(SegmentCommand64) == 72);
static_assert(offsetof(SegmentCommand64, nsects) == 64);
static_assert(sizeof(Section32) == 68);
static_assert(offsetof(Section32, offset) == 40);
static_assert(sizeof(Section64) == 80);
static_assert(offsetof(Section64, offset) == 48);
static_assert(sizeof(EntryPointCommand) == 24 && offsetof(EntryPointCommand, entryoff) == 8);
static_assert(sizeof(ThreadCommand) == 16);
static_assert(sizeof(FatHeader) == 8);
static_assert(sizeof(FatArch) == 20);
static_assert(offsetof(FatArch, offset) == 8);
static_assert(sizeof(FatArch64) == 32);
static_assert(offsetof(FatArch64, size) == 16);

}  // namespace qvrc::macho
