/*
 * Walks the import descriptors of a PE image and the thunk array of each DLL, adding one string
 * per function to a flat list. The tables hold RVAs, which RvaToOffset turns into file offsets
 * through the section spans. Zero entries end the loops, and limits on descriptors and functions
 * end them when a damaged table has no terminator.
 */
#include "pe_imports.h"

#include <cctype>

namespace qvrc {
namespace {

// IMAGE_IMPORT_DESCRIPTOR, 20 bytes each, the list ended by a zeroed one.
constexpr uint32_t DESCRIPTOR_SIZE = 20;
constexpr uint32_t DESCRIPTOR_LOOKUP = 0;  // OriginalFirstThunk
constexpr uint32_t DESCRIPTOR_NAME = 12;
constexpr uint32_t DESCRIPTOR_ADDRESSES = 16;  // FirstThunk
constexpr uint32_t DLL_LIMIT = 256;
constexpr uint32_t HINT_SIZE = 2;
constexpr size_t NAME_LIMIT = 64;
constexpr uint64_t ORDINAL_FLAG_32 = 0x80000000ull;
constexpr uint64_t ORDINAL_FLAG_64 = 0x8000000000000000ull;

// Finds the first section whose raw data holds the address; offset is set only on success.
// Addresses beyond the raw data exist only in memory and fail. RVA 0x2010 in a section at 0x2000
// with raw offset 0x600 gives 0x610.
bool RvaToOffset(uint32_t rva, const std::vector<PeSectionSpan>& sections, uint64_t& offset) {
    for (const PeSectionSpan& s : sections) {
        if (rva < s.virtualAddress) continue;
        uint32_t delta = rva - s.virtualAddress;
        if (delta < s.rawSize) return offset = uint64_t(s.rawOffset) + delta, true;
    }
    return false;
}

std::string NameAt(Reader& file, uint32_t rva, const std::vector<PeSectionSpan>& sections) {
    uint64_t offset;
    if (!RvaToOffset(rva, sections, offset)) return "";
    std::vector<uint8_t> bytes = file.Block(offset, NAME_LIMIT);
    std::string name;
    for (uint8_t c : bytes) {
        if (c == 0) break;
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return name;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> ReadPeImports(Reader& file, uint32_t directoryRva,
                                       const std::vector<PeSectionSpan>& sections, bool plus,
                                       Report& report) {
    std::vector<std::string> imports;
    uint64_t descriptor;
    if (directoryRva == 0) return imports;
    if (!RvaToOffset(directoryRva, sections, descriptor)) {
        report.Problem("import directory outside the file");
        return imports;
    }
    const uint32_t thunkSize = plus ? 8 : 4;
    const uint64_t ordinalFlag = plus ? ORDINAL_FLAG_64 : ORDINAL_FLAG_32;
    for (uint32_t dll = 0; dll < DLL_LIMIT; ++dll, descriptor += DESCRIPTOR_SIZE) {
        if (!file.Has(descriptor, DESCRIPTOR_SIZE)) {
            report.Problem("import directory truncated");
            break;
        }
        uint32_t lookup = file.U32(descriptor + DESCRIPTOR_LOOKUP);
        uint32_t nameRva = file.U32(descriptor + DESCRIPTOR_NAME);
        // Some linkers leave the lookup table out, and on disk the address table then holds the
        // same entries. The lookup table is preferred because binding overwrites the other with
        // real addresses.
        if (lookup == 0) lookup = file.U32(descriptor + DESCRIPTOR_ADDRESSES);
        if (nameRva == 0 && lookup == 0) break;
        std::string dllName = Lower(NameAt(file, nameRva, sections));
        uint64_t thunk;
        // Skips just this DLL; the loop header still moves on to the next descriptor.
        if (!RvaToOffset(lookup, sections, thunk)) continue;
        // The limit counts functions over all DLLs together, not per DLL.
        for (; imports.size() < PE_IMPORT_LIMIT; thunk += thunkSize) {
            uint64_t entry = plus ? file.U64(thunk) : file.U32(thunk);
            if (entry == 0) break;
            // The top bit marks an import by number: 0x80000010 in PE32 becomes "!#16". Otherwise
            // the entry is the RVA of a two-byte hint followed by the name.
            if (entry & ordinalFlag)
                imports.push_back(dllName + "!#" + std::to_string(entry & 0xFFFF));
            else
                imports.push_back(dllName + "!" +
                                  NameAt(file, static_cast<uint32_t>(entry) + HINT_SIZE, sections));
        }
        if (imports.size() >= PE_IMPORT_LIMIT) break;
    }
    return imports;
}

}  // namespace qvrc
