// The COFF records that PE images, object files and archive members share:
// the file header, the section header, and the two headers that start with
// machine 0 and 0xFFFF (big objects and short import objects).
#pragma once

#include <cstddef>
#include <cstdint>

#include "read/layout.h"

namespace qvrc::coff {

struct FileHeader {  // IMAGE_FILE_HEADER; in a PE image, after its signature
    Le16 machine, numberOfSections;
    Le32 timeDateStamp, pointerToSymbolTable, numberOfSymbols;
    Le16 sizeOfOptionalHeader, characteristics;
};
static_assert(sizeof(FileHeader) == 20 && offsetof(FileHeader, pointerToSymbolTable) == 8);
static_assert(offsetof(FileHeader, sizeOfOptionalHeader) == 16);

// FileHeader::characteristics: an image a loader runs, not an object.
constexpr uint16_t IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;

struct SectionHeader {  // IMAGE_SECTION_HEADER
    char name[8];       // or "/" and the decimal offset of a long name
    Le32 virtualSize, virtualAddress, sizeOfRawData, pointerToRawData;
    Le32 pointerToRelocations, pointerToLinenumbers;
    Le16 numberOfRelocations, numberOfLinenumbers;
    Le32 characteristics;
};
static_assert(sizeof(SectionHeader) == 40 && offsetof(SectionHeader, sizeOfRawData) == 16);

// What a big object header and a short import object share; `machine` is
// their real machine.
struct AnonymousHeader {
    Le16 sig1, sig2;  // 0, 0xFFFF
    Le16 version, machine;
};
static_assert(sizeof(AnonymousHeader) == 8 && offsetof(AnonymousHeader, machine) == 6);
constexpr uint16_t ANONYMOUS_SIG2 = 0xFFFF;

struct BigObjectHeader {  // ANON_OBJECT_HEADER_BIGOBJ
    AnonymousHeader head;
    Le32 timeDateStamp;
    uint8_t classId[16];
    Le32 dataSize, flags, metadataSize, metadataOffset;
    Le32 sections, symbolTable, symbols;
};
static_assert(offsetof(BigObjectHeader, classId) == 12);
static_assert(offsetof(BigObjectHeader, sections) == 44);
static_assert(sizeof(BigObjectHeader) == 56);

struct ImportObjectHeader {  // IMPORT_OBJECT_HEADER; the symbol and library names follow
    AnonymousHeader head;
    Le32 timeDateStamp, dataSize;
    Le16 ordinalOrHint;
    Le16 type;  // the import type in its low two bits
};
static_assert(sizeof(ImportObjectHeader) == 20 && offsetof(ImportObjectHeader, dataSize) == 12);

// The string table follows the symbols.
constexpr uint32_t SYMBOL_SIZE = 18, BIG_SYMBOL_SIZE = 20;

}  // namespace qvrc::coff
