// The records of ZIP, gzip, xz, 7-Zip, RAR and cabinets, as their published
// descriptions lay them out: what the recognisers read, and what the
// proofs of such objects inside other files check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/shared/gzip_member.h"
#include "read/layout.h"

namespace qvrc {

// ZIP's records, as its application note lays them out.
constexpr char ZIP_LOCAL_SIGNATURE[] = "PK\x03\x04";
constexpr char ZIP_CENTRAL_SIGNATURE[] = "PK\x01\x02";
constexpr char ZIP_END_SIGNATURE[] = "PK\x05\x06";
constexpr char ZIP64_LOCATOR_SIGNATURE[] = "PK\x06\x07";
constexpr char ZIP64_END_SIGNATURE[] = "PK\x06\x06";

struct ZipLocalHeader {
    char signature[4];
    Le16 versionNeeded, flags, method, time, date;
    Le32 crc, compressedSize, size;
    Le16 nameLength, extraLength;  // the name follows the header
};
static_assert(sizeof(ZipLocalHeader) == 30);
static_assert(offsetof(ZipLocalHeader, nameLength) == 26);

struct ZipCentralHeader {
    char signature[4];
    Le16 versionMadeBy, versionNeeded, flags, method, time, date;
    Le32 crc, compressedSize, size;
    Le16 nameLength, extraLength, commentLength;  // name, extra, comment follow
    Le16 disk, internalAttributes;
    Le32 externalAttributes, localHeaderOffset;
};
static_assert(sizeof(ZipCentralHeader) == 46);
static_assert(offsetof(ZipCentralHeader, nameLength) == 28);
static_assert(offsetof(ZipCentralHeader, commentLength) == 32);
static_assert(offsetof(ZipCentralHeader, localHeaderOffset) == 42);

struct ZipEndRecord {  // end of central directory
    char signature[4];
    Le16 disk, directoryDisk, diskEntries, entries;
    Le32 directorySize, directoryOffset;
    Le16 commentLength;  // the comment follows, at most 65535 bytes
};
static_assert(sizeof(ZipEndRecord) == 22);
static_assert(offsetof(ZipEndRecord, entries) == 10);
static_assert(offsetof(ZipEndRecord, directoryOffset) == 16);

struct Zip64Locator {  // just before the end record
    char signature[4];
    Le32 endRecordDisk;
    Le64 endRecordOffset;
    Le32 disks;
};
static_assert(sizeof(Zip64Locator) == 20);
static_assert(offsetof(Zip64Locator, endRecordOffset) == 8);

struct Zip64EndRecord {
    char signature[4];
    Le64 recordSize;
    Le16 versionMadeBy, versionNeeded;
    Le32 disk, directoryDisk;
    Le64 diskEntries, entries, directorySize, directoryOffset;
};
static_assert(sizeof(Zip64EndRecord) == 56);
static_assert(offsetof(Zip64EndRecord, entries) == 32);
static_assert(offsetof(Zip64EndRecord, directoryOffset) == 48);

// gzip: the member header is shared (formats/shared/gzip_member.h).
struct GzipTrailer {  // after the deflate stream
    Le32 crc, size;   // of the original data, the size modulo 2^32
};
static_assert(sizeof(GzipTrailer) == 8);

constexpr char XZ_SIGNATURE[] =
    "\xFD"
    "7zXZ\0";
constexpr uint8_t XZ_CHECK_MASK = 0x0F;
struct XzStreamHeader {
    char signature[6];
    uint8_t reservedFlags, checkFlags;  // the check type in the low bits
    Le32 crc;
};
static_assert(sizeof(XzStreamHeader) == 12);
static_assert(offsetof(XzStreamHeader, checkFlags) == 7);
struct XzStreamFooter {
    Le32 crc;           // of the backward size and the flags
    Le32 backwardSize;  // the index's size in 4-byte units, less one
    uint8_t reservedFlags, checkFlags;
    char magic[2];  // "YZ"
};
static_assert(sizeof(XzStreamFooter) == 12);
static_assert(offsetof(XzStreamFooter, magic) == 10);

constexpr char SEVEN_ZIP_SIGNATURE[] = "7z\xBC\xAF\x27\x1C";
struct SevenZipHeader {
    char signature[6];
    uint8_t majorVersion, minorVersion;
    Le32 startHeaderCrc;
    Le64 nextHeaderOffset, nextHeaderSize;
    Le32 nextHeaderCrc;
};
static_assert(sizeof(SevenZipHeader) == 32);
static_assert(offsetof(SevenZipHeader, minorVersion) == 7);

constexpr char RAR5_SIGNATURE[] = "Rar!\x1A\x07\x01\x00";
constexpr char RAR4_SIGNATURE[] = "Rar!\x1A\x07\x00";  // itself RAR 4's marker block
// A RAR 4 block's header; a long block's data size follows it.
struct Rar4BlockHeader {
    Le16 crc;  // the low 16 bits of the CRC-32 of the header from `type` on
    uint8_t type;
    Le16 flags, size;  // the header's size
};
static_assert(sizeof(Rar4BlockHeader) == 7);
constexpr uint16_t RAR4_LONG_BLOCK = 0x8000;  // a 32-bit data size follows the header
constexpr uint8_t RAR4_ARCHIVE = 0x73, RAR4_END = 0x7B, RAR4_FIRST_TYPE = 0x72;

constexpr char CAB_SIGNATURE[] = "MSCF\0\0\0\0";  // with the first reserved field
struct CabHeader {
    char signature[4];
    Le32 reserved1, cabinetSize, reserved2, firstFileOffset, reserved3;
    uint8_t minorVersion, majorVersion;
    Le16 folderCount, fileCount, flags, setId, cabinetIndex;
};
static_assert(sizeof(CabHeader) == 36);
static_assert(offsetof(CabHeader, cabinetSize) == 8);
static_assert(offsetof(CabHeader, fileCount) == 28);
constexpr uint64_t CAB_FILE_ENTRY = 16 + 2;   // CFFILE and the shortest name with its NUL
constexpr uint16_t CAB_FLAGS_KNOWN = 0x0007;  // previous, next, reserve fields present

}  // namespace qvrc
