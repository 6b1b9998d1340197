// A PE image's headers, read once and checked: what every PE detection
// works from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pe/pe_layout.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

struct PeSection {
    std::string name;  // long names resolved from the COFF string table
    uint32_t virtualAddress, virtualSize;
    uint32_t rawOffset, rawSize;  // the offset as the loader rounds it
    uint32_t characteristics;
};

// A data directory entry as read: where its data lies, and how much.
struct PeDirectory {
    uint32_t virtualAddress = 0, size = 0;
};

struct PeResource {
    uint32_t type;         // its number, 0 when the type has a name
    std::string typeName;  // that name, printable
    std::string name;      // its number, or its own name, printable
    uint64_t offset;       // in the file: the data lies inside it
    uint32_t size;
};

// The Rich header that Microsoft's linker leaves in the MS-DOS stub: each
// entry a tool (product id and build) and how many objects it made.
struct RichEntry {
    uint16_t productId, build;
    uint32_t count;
};

struct RichHeader {
    bool found = false;
    uint32_t key = 0;       // as stored
    uint32_t checksum = 0;  // as the stub and the entries sum: the key, unless altered
    std::vector<RichEntry> entries;
};

struct PeImage {
    uint64_t newHeader = 0;  // where "PE\0\0" is
    pe::FileHeader file = {};
    uint16_t magic = 0;
    bool plus = false;              // PE32+
    bool hasWindowsFields = false;  // the optional header reaches past the subsystem
    uint8_t linkerMajor = 0, linkerMinor = 0;
    uint16_t subsystem = 0, dllCharacteristics = 0;
    uint32_t entryPoint = 0;  // its RVA; 0 when the image has none
    uint32_t sizeOfHeaders = 0;
    uint32_t fileAlignment = 0;
    uint64_t imageBase = 0;
    uint64_t checkSumOffset = 0;  // where the optional header's checksum lies
    std::vector<PeDirectory> directories;
    uint64_t directoriesOffset = 0;
    std::vector<PeSection> sections;
    std::vector<PeResource> resources;   // the first of each type
    std::vector<std::string> libraries;  // the DLLs imported, in lower case
    std::vector<std::string> imports;    // their functions, "dll!function"
    uint64_t rawEnd = 0;                 // the end of the last section's raw data, within the file
    uint64_t headersEnd = 0;             // the end of the section table, within the file
    RichHeader rich;                     // read by ReadRichHeader

    bool IsDll() const { return (file.characteristics.Value() & pe::IMAGE_FILE_DLL) != 0; }
    // "6.00" from the optional header's linker fields.
    std::string LinkerVersion() const;
    bool managed = false;            // the CLR directory entry leads to a COR20 header
    pe::Cor20Header clrHeader = {};  // that header, when managed
    // A .NET assembly: a COR20 header, with its metadata, where the CLR
    // directory entry points.
    bool IsManaged() const { return managed; }
    // The directory at `index`, or an empty one when it is absent.
    PeDirectory Directory(uint32_t index) const;
    // The file offset of `size` bytes at `rva`; false when they do not all
    // lie in one section's raw data (or in the headers).
    bool RvaToOffset(uint32_t rva, uint32_t size, uint64_t& offset) const;
    // The same for data read from the file as a whole (as version
    // information is): `size` bytes at `rva` in a section's virtual extent,
    // wherever in the file they then lie, past its raw data too.
    bool RvaToFileOffset(uint32_t rva, uint32_t size, uint64_t fileSize, uint64_t& offset) const;
    // Where the data appended behind the image ends: at a certificate
    // table that follows it (the security directory's offset is a file
    // offset), else at the file's end.
    uint64_t AppendedDataEnd(uint64_t fileSize) const;
};

// Reads the headers behind the signature at `newHeader`. False, with a
// problem, when not even the COFF header is there.
bool ReadPeImage(Reader& file, uint64_t newHeader, PeImage& image, Report& report);

}  // namespace qvrc
