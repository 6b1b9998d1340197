// The PE format's records as the published layout gives them: structs of
// little-endian fields, read whole through the bounds-checked Reader, and
// the flags and indices by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/shared/coff_layout.h"
#include "read/layout.h"

namespace qvrc::pe {

constexpr uint32_t DOS_PAGE_SIZE = 512;
constexpr uint32_t PE_SIGNATURE_SIZE = 4;  // "PE\0\0"

struct DosHeader {       // MS-DOS header: the image's size and the new header's offset matter
    char magic[2];       // "MZ"
    Le16 lastPageBytes;  // bytes used of the last page
    Le16 pages;          // 512-byte pages of the image
    Le16 relocations, headerParagraphs, minAlloc, maxAlloc, ss, sp, checksum, ip, cs;
    Le16 relocationTable, overlay;
    Le16 reserved[4];
    Le16 oemId, oemInfo;
    Le16 reserved2[10];
    Le32 newHeader;  // e_lfanew
};
static_assert(sizeof(DosHeader) == 64);
static_assert(offsetof(DosHeader, pages) == 4 && offsetof(DosHeader, newHeader) == 0x3C);

using FileHeader = coff::FileHeader;

struct DataDirectory {
    Le32 virtualAddress;
    Le32 size;
};
static_assert(sizeof(DataDirectory) == 8);

struct OptionalHeader32 {  // the data directories follow
    Le16 magic;
    uint8_t majorLinkerVersion, minorLinkerVersion;
    Le32 sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    Le32 addressOfEntryPoint, baseOfCode, baseOfData;
    Le32 imageBase;
    Le32 sectionAlignment, fileAlignment;
    Le16 majorOperatingSystemVersion, minorOperatingSystemVersion;
    Le16 majorImageVersion, minorImageVersion;
    Le16 majorSubsystemVersion, minorSubsystemVersion;
    Le32 win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    Le16 subsystem, dllCharacteristics;
    Le32 sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    Le32 loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader32) == 96);
static_assert(offsetof(OptionalHeader32, checkSum) == 64);
static_assert(offsetof(OptionalHeader32, subsystem) == 68);
static_assert(offsetof(OptionalHeader32, numberOfRvaAndSizes) == 92);

struct OptionalHeader64 {
    Le16 magic;
    uint8_t majorLinkerVersion, minorLinkerVersion;
    Le32 sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    Le32 addressOfEntryPoint, baseOfCode;
    Le64 imageBase;
    Le32 sectionAlignment, fileAlignment;
    Le16 majorOperatingSystemVersion, minorOperatingSystemVersion;
    Le16 majorImageVersion, minorImageVersion;
    Le16 majorSubsystemVersion, minorSubsystemVersion;
    Le32 win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    Le16 subsystem, dllCharacteristics;
    Le64 sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    Le32 loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader64) == 112);
static_assert(offsetof(OptionalHeader64, checkSum) == 64);
static_assert(offsetof(OptionalHeader64, subsystem) == 68);
static_assert(offsetof(OptionalHeader64, numberOfRvaAndSizes) == 108);

using SectionHeader = coff::SectionHeader;

struct DebugDirectory {
    Le32 characteristics, timeDateStamp;
    Le16 majorVersion, minorVersion;
    Le32 type, sizeOfData, addressOfRawData, pointerToRawData;
};
static_assert(sizeof(DebugDirectory) == 28);

struct CodeViewRsds {   // the PDB path follows, NUL-terminated
    char signature[4];  // "RSDS"
    uint8_t guid[16];
    Le32 age;
};
static_assert(sizeof(CodeViewRsds) == 24);

struct WinCertificate {  // the certificate's bytes follow
    Le32 length;         // of the whole entry, this header included
    Le16 revision, certificateType;
};
static_assert(sizeof(WinCertificate) == 8);

struct Cor20Header {  // the CLR directory's record
    Le32 cb;
    Le16 majorRuntimeVersion, minorRuntimeVersion;
    DataDirectory metaData;
    Le32 flags;
    Le32 entryPointToken;
    DataDirectory resources, strongNameSignature, codeManagerTable, vTableFixups,
        exportAddressTableJumps, managedNativeHeader;
};
static_assert(sizeof(Cor20Header) == 72);
static_assert(offsetof(Cor20Header, flags) == 16);

struct MetadataRoot {  // the version string follows, then MetadataRootTail
    Le32 signature;    // "BSJB"
    Le16 majorVersion, minorVersion;
    Le32 reserved, versionLength;
};
static_assert(sizeof(MetadataRoot) == 16);

struct MetadataRootTail {  // the stream headers follow
    Le16 flags, streams;
};
static_assert(sizeof(MetadataRootTail) == 4);

struct StreamHeader {  // its NUL-terminated name follows, padded to four bytes
    Le32 offset, size;
};
static_assert(sizeof(StreamHeader) == 8);

struct TablesHeader {  // the "#~" stream; one row count per present table follows
    Le32 reserved;
    uint8_t majorVersion, minorVersion, heapSizes, reserved2;
    Le64 valid, sorted;
};
static_assert(sizeof(TablesHeader) == 24);

// Load configuration, as far as the fields read (the record grew over the
// years; its size field says how much of it is there).
struct LoadConfig32 {
    Le32 size, timeDateStamp;
    Le16 majorVersion, minorVersion;
    Le32 globalFlagsClear, globalFlagsSet, criticalSectionDefaultTimeout;
    Le32 deCommitFreeBlockThreshold, deCommitTotalFreeThreshold, lockPrefixTable;
    Le32 maximumAllocationSize, virtualMemoryThreshold, processHeapFlags;
    Le32 processAffinityMask;
    Le16 csdVersion, dependentLoadFlags;
    Le32 editList, securityCookie, seHandlerTable, seHandlerCount;
    Le32 guardCfCheckFunctionPointer, guardCfDispatchFunctionPointer;
    Le32 guardCfFunctionTable, guardCfFunctionCount, guardFlags;
};
static_assert(offsetof(LoadConfig32, seHandlerTable) == 64);
static_assert(offsetof(LoadConfig32, seHandlerCount) == 68);
static_assert(offsetof(LoadConfig32, guardFlags) == 88 && sizeof(LoadConfig32) == 92);

struct LoadConfig64 {
    Le32 size, timeDateStamp;
    Le16 majorVersion, minorVersion;
    Le32 globalFlagsClear, globalFlagsSet, criticalSectionDefaultTimeout;
    Le64 deCommitFreeBlockThreshold, deCommitTotalFreeThreshold, lockPrefixTable;
    Le64 maximumAllocationSize, virtualMemoryThreshold, processAffinityMask;
    Le32 processHeapFlags;
    Le16 csdVersion, dependentLoadFlags;
    Le64 editList, securityCookie, seHandlerTable, seHandlerCount;
    Le64 guardCfCheckFunctionPointer, guardCfDispatchFunctionPointer;
    Le64 guardCfFunctionTable, guardCfFunctionCount;
    Le32 guardFlags;
};
static_assert(offsetof(LoadConfig64, seHandlerTable) == 96);
static_assert(offsetof(LoadConfig64, guardFlags) == 144 && sizeof(LoadConfig64) == 148);

// The Assembly table's row up to its heap indices, whose widths vary.
struct AssemblyRowHead {
    Le32 hashAlgId;
    Le16 majorVersion, minorVersion, buildNumber, revisionNumber;
    Le32 flags;
};
static_assert(sizeof(AssemblyRowHead) == 16);

struct ImportDescriptor {  // one per imported library; a zeroed one ends the list
    Le32 originalFirstThunk, timeDateStamp, forwarderChain, name, firstThunk;
};
static_assert(sizeof(ImportDescriptor) == 20);

struct ResourceDirectory {  // its entries follow, named ones first
    Le32 characteristics, timeDateStamp;
    Le16 majorVersion, minorVersion;
    Le16 numberOfNamedEntries, numberOfIdEntries;
};
static_assert(sizeof(ResourceDirectory) == 16);

struct ResourceDirectoryEntry {
    Le32 name;          // an id, or with the high bit an offset to a name
    Le32 offsetToData;  // with the high bit: a subdirectory
};
static_assert(sizeof(ResourceDirectoryEntry) == 8);

struct ResourceDataEntry {
    Le32 offsetToData;  // an address, not an offset
    Le32 size, codePage, reserved;
};
static_assert(sizeof(ResourceDataEntry) == 16);

constexpr uint16_t OPTIONAL_MAGIC_PE32 = 0x10B;
constexpr uint16_t OPTIONAL_MAGIC_PE32_PLUS = 0x20B;

constexpr uint32_t SECTION_LIMIT = 96;    // the most the platform's loader accepts
constexpr uint32_t DIRECTORY_COUNT = 16;  // more are never used

// FileHeader::characteristics
using coff::IMAGE_FILE_EXECUTABLE_IMAGE;
constexpr uint16_t IMAGE_FILE_DLL = 0x2000;

// OptionalHeader::subsystem
constexpr uint16_t IMAGE_SUBSYSTEM_NATIVE = 1;
constexpr uint16_t IMAGE_SUBSYSTEM_WINDOWS_CE_GUI = 9;
constexpr uint16_t IMAGE_SUBSYSTEM_EFI_APPLICATION = 10;
constexpr uint16_t IMAGE_SUBSYSTEM_EFI_ROM = 13;

// OptionalHeader::dllCharacteristics
constexpr uint16_t IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA = 0x0020;
constexpr uint16_t IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040;
constexpr uint16_t IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100;
constexpr uint16_t IMAGE_DLLCHARACTERISTICS_NO_SEH = 0x0400;
constexpr uint16_t IMAGE_DLLCHARACTERISTICS_GUARD_CF = 0x4000;

// Data directory indices
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_IMPORT = 1;
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_RESOURCE = 2;
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_SECURITY = 4;  // a file offset, not an address
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_DEBUG = 6;
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG = 10;
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR = 14;

constexpr uint32_t IMAGE_DEBUG_TYPE_CODEVIEW = 2;

constexpr uint32_t IMAGE_RESOURCE_DATA_IS_DIRECTORY = 0x80000000;
constexpr uint32_t IMAGE_RESOURCE_NAME_IS_STRING = 0x80000000;
constexpr uint32_t IMAGE_SCN_MEM_EXECUTE = 0x20000000;
constexpr uint32_t IMAGE_SCN_MEM_WRITE = 0x80000000;
constexpr uint32_t RT_RCDATA = 10;
constexpr uint32_t RT_VERSION = 16;
constexpr uint32_t RT_MANIFEST = 24;

constexpr uint32_t IMAGE_GUARD_CF_INSTRUMENTED = 0x100;

constexpr uint16_t WIN_CERT_TYPE_PKCS_SIGNED_DATA = 2;

// Cor20Header::flags
constexpr uint32_t COMIMAGE_FLAGS_ILONLY = 0x00001;
constexpr uint32_t COMIMAGE_FLAGS_32BITREQUIRED = 0x00002;
constexpr uint32_t COMIMAGE_FLAGS_32BITPREFERRED = 0x20000;
constexpr uint32_t METADATA_SIGNATURE = 0x424A5342;  // "BSJB"

// TablesHeader::heapSizes: which heaps take four-byte indices
constexpr uint8_t HEAP_STRINGS_WIDE = 0x01, HEAP_GUID_WIDE = 0x02, HEAP_BLOB_WIDE = 0x04;

}  // namespace qvrc::pe
