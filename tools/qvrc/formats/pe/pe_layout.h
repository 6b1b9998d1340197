// The PE format's records as the published layout gives them: packed
// little-endian structures, read whole through the bounds-checked Reader,
// and the flags and indices by name.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qvrc::pe {

static_assert(std::endian::native == std::endian::little, "records are read as stored");

constexpr uint32_t DOS_PAGE_SIZE = 512;
constexpr uint32_t PE_SIGNATURE_SIZE = 4;         // "PE\0\0"

#pragma pack(push, 1)
struct DosHeader {  // MS-DOS header: the image's size and the new header's offset matter
    char magic[2];             // "MZ"
    uint16_t lastPageBytes;    // bytes used of the last page
    uint16_t pages;            // 512-byte pages of the image
    uint16_t relocations, headerParagraphs, minAlloc, maxAlloc, ss, sp, checksum, ip, cs;
    uint16_t relocationTable, overlay;
    uint16_t reserved[4];
    uint16_t oemId, oemInfo;
    uint16_t reserved2[10];
    uint32_t newHeader;        // e_lfanew
};
static_assert(sizeof(DosHeader) == 64);
static_assert(offsetof(DosHeader, pages) == 4 && offsetof(DosHeader, newHeader) == 0x3C);

struct FileHeader {  // COFF file header, after the signature
    uint16_t machine;
    uint16_t numberOfSections;
    uint32_t timeDateStamp;
    uint32_t pointerToSymbolTable;
    uint32_t numberOfSymbols;
    uint16_t sizeOfOptionalHeader;
    uint16_t characteristics;
};
static_assert(sizeof(FileHeader) == 20);
static_assert(offsetof(FileHeader, sizeOfOptionalHeader) == 16);

struct DataDirectory {
    uint32_t virtualAddress;
    uint32_t size;
};
static_assert(sizeof(DataDirectory) == 8);

struct OptionalHeader32 {  // the data directories follow
    uint16_t magic;
    uint8_t majorLinkerVersion, minorLinkerVersion;
    uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    uint32_t addressOfEntryPoint, baseOfCode, baseOfData;
    uint32_t imageBase;
    uint32_t sectionAlignment, fileAlignment;
    uint16_t majorOperatingSystemVersion, minorOperatingSystemVersion;
    uint16_t majorImageVersion, minorImageVersion;
    uint16_t majorSubsystemVersion, minorSubsystemVersion;
    uint32_t win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    uint16_t subsystem, dllCharacteristics;
    uint32_t sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    uint32_t loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader32) == 96);
static_assert(offsetof(OptionalHeader32, checkSum) == 64);
static_assert(offsetof(OptionalHeader32, subsystem) == 68);
static_assert(offsetof(OptionalHeader32, numberOfRvaAndSizes) == 92);

struct OptionalHeader64 {
    uint16_t magic;
    uint8_t majorLinkerVersion, minorLinkerVersion;
    uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    uint32_t addressOfEntryPoint, baseOfCode;
    uint64_t imageBase;
    uint32_t sectionAlignment, fileAlignment;
    uint16_t majorOperatingSystemVersion, minorOperatingSystemVersion;
    uint16_t majorImageVersion, minorImageVersion;
    uint16_t majorSubsystemVersion, minorSubsystemVersion;
    uint32_t win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    uint16_t subsystem, dllCharacteristics;
    uint64_t sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    uint32_t loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader64) == 112);
static_assert(offsetof(OptionalHeader64, checkSum) == 64);
static_assert(offsetof(OptionalHeader64, subsystem) == 68);
static_assert(offsetof(OptionalHeader64, numberOfRvaAndSizes) == 108);

struct SectionHeader {
    char name[8];
    uint32_t virtualSize, virtualAddress;
    uint32_t sizeOfRawData, pointerToRawData;
    uint32_t pointerToRelocations, pointerToLinenumbers;
    uint16_t numberOfRelocations, numberOfLinenumbers;
    uint32_t characteristics;
};
static_assert(sizeof(SectionHeader) == 40);
static_assert(offsetof(SectionHeader, sizeOfRawData) == 16);

struct DebugDirectory {
    uint32_t characteristics, timeDateStamp;
    uint16_t majorVersion, minorVersion;
    uint32_t type, sizeOfData, addressOfRawData, pointerToRawData;
};
static_assert(sizeof(DebugDirectory) == 28);

struct CodeViewRsds {  // the PDB path follows, NUL-terminated
    char signature[4];  // "RSDS"
    uint8_t guid[16];
    uint32_t age;
};
static_assert(sizeof(CodeViewRsds) == 24);

struct WinCertificate {  // the certificate's bytes follow
    uint32_t length;     // of the whole entry, this header included
    uint16_t revision, certificateType;
};
static_assert(sizeof(WinCertificate) == 8);

struct Cor20Header {  // the CLR directory's record
    uint32_t cb;
    uint16_t majorRuntimeVersion, minorRuntimeVersion;
    DataDirectory metaData;
    uint32_t flags;
    uint32_t entryPointToken;
    DataDirectory resources, strongNameSignature, codeManagerTable, vTableFixups,
        exportAddressTableJumps, managedNativeHeader;
};
static_assert(sizeof(Cor20Header) == 72);
static_assert(offsetof(Cor20Header, flags) == 16);

struct MetadataRoot {  // the version string follows, then MetadataRootTail
    uint32_t signature;  // "BSJB"
    uint16_t majorVersion, minorVersion;
    uint32_t reserved, versionLength;
};
static_assert(sizeof(MetadataRoot) == 16);

struct MetadataRootTail {  // the stream headers follow
    uint16_t flags, streams;
};
static_assert(sizeof(MetadataRootTail) == 4);

struct StreamHeader {  // its NUL-terminated name follows, padded to four bytes
    uint32_t offset, size;
};
static_assert(sizeof(StreamHeader) == 8);

struct TablesHeader {  // the "#~" stream; one row count per present table follows
    uint32_t reserved;
    uint8_t majorVersion, minorVersion, heapSizes, reserved2;
    uint64_t valid, sorted;
};
static_assert(sizeof(TablesHeader) == 24);

// Load configuration, as far as the fields read (the record grew over the
// years; its size field says how much of it is there).
struct LoadConfig32 {
    uint32_t size, timeDateStamp;
    uint16_t majorVersion, minorVersion;
    uint32_t globalFlagsClear, globalFlagsSet, criticalSectionDefaultTimeout;
    uint32_t deCommitFreeBlockThreshold, deCommitTotalFreeThreshold, lockPrefixTable;
    uint32_t maximumAllocationSize, virtualMemoryThreshold, processHeapFlags;
    uint32_t processAffinityMask;
    uint16_t csdVersion, dependentLoadFlags;
    uint32_t editList, securityCookie, seHandlerTable, seHandlerCount;
    uint32_t guardCfCheckFunctionPointer, guardCfDispatchFunctionPointer;
    uint32_t guardCfFunctionTable, guardCfFunctionCount, guardFlags;
};
static_assert(offsetof(LoadConfig32, seHandlerTable) == 64);
static_assert(offsetof(LoadConfig32, seHandlerCount) == 68);
static_assert(offsetof(LoadConfig32, guardFlags) == 88 && sizeof(LoadConfig32) == 92);

struct LoadConfig64 {
    uint32_t size, timeDateStamp;
    uint16_t majorVersion, minorVersion;
    uint32_t globalFlagsClear, globalFlagsSet, criticalSectionDefaultTimeout;
    uint64_t deCommitFreeBlockThreshold, deCommitTotalFreeThreshold, lockPrefixTable;
    uint64_t maximumAllocationSize, virtualMemoryThreshold, processAffinityMask;
    uint32_t processHeapFlags;
    uint16_t csdVersion, dependentLoadFlags;
    uint64_t editList, securityCookie, seHandlerTable, seHandlerCount;
    uint64_t guardCfCheckFunctionPointer, guardCfDispatchFunctionPointer;
    uint64_t guardCfFunctionTable, guardCfFunctionCount;
    uint32_t guardFlags;
};
static_assert(offsetof(LoadConfig64, seHandlerTable) == 96);
static_assert(offsetof(LoadConfig64, guardFlags) == 144 && sizeof(LoadConfig64) == 148);

// The Assembly table's row up to its heap indices, whose widths vary.
struct AssemblyRowHead {
    uint32_t hashAlgId;
    uint16_t majorVersion, minorVersion, buildNumber, revisionNumber;
    uint32_t flags;
};
static_assert(sizeof(AssemblyRowHead) == 16);

struct ImportDescriptor {  // one per imported library; a zeroed one ends the list
    uint32_t originalFirstThunk, timeDateStamp, forwarderChain, name, firstThunk;
};
static_assert(sizeof(ImportDescriptor) == 20);

struct ResourceDirectory {  // its entries follow, named ones first
    uint32_t characteristics, timeDateStamp;
    uint16_t majorVersion, minorVersion;
    uint16_t numberOfNamedEntries, numberOfIdEntries;
};
static_assert(sizeof(ResourceDirectory) == 16);

struct ResourceDirectoryEntry {
    uint32_t name;          // an id, or with the high bit an offset to a name
    uint32_t offsetToData;  // with the high bit: a subdirectory
};
static_assert(sizeof(ResourceDirectoryEntry) == 8);

struct ResourceDataEntry {
    uint32_t offsetToData;  // an address, not an offset
    uint32_t size, codePage, reserved;
};
static_assert(sizeof(ResourceDataEntry) == 16);
#pragma pack(pop)

constexpr uint16_t OPTIONAL_MAGIC_PE32 = 0x10B;
constexpr uint16_t OPTIONAL_MAGIC_PE32_PLUS = 0x20B;

constexpr uint32_t SECTION_LIMIT = 96;        // the most the platform's loader accepts
constexpr uint32_t COFF_SYMBOL_SIZE = 18;     // the string table follows the symbols
constexpr uint32_t DIRECTORY_COUNT = 16;      // more are never used

// FileHeader::characteristics
constexpr uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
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
