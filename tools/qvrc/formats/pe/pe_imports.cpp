/*
 * Walks a PE image's import descriptors and records the libraries and functions they name as text.
 * ReadImports locates the descriptor array and hands one descriptor at a time to ReadFunctions,
 * which appends to image.libraries and image.imports. The length of image.imports is a budget
 * shared by all libraries, so both loops stop once it reaches PE_IMPORT_LIMIT.
 */
#include "formats/pe/pe_imports.h"

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {
namespace {

constexpr uint32_t DLL_LIMIT = 256;
constexpr uint32_t HINT_SIZE = 2;  // before each imported name
constexpr uint32_t NAME_LIMIT = 64;
constexpr uint64_t ORDINAL_FLAG_32 = 0x80000000ull;
constexpr uint64_t ORDINAL_FLAG_64 = 0x8000000000000000ull;
constexpr uint32_t ORDINAL_MASK = 0xFFFF;

std::string NameAt(TextPolicy texts, Reader& file, const PeImage& image, uint32_t rva) {
    uint64_t offset;
    if (!image.RvaToOffset(rva, 1, offset)) return "";
    return Printable(texts, TextBeforeNul(file, offset, NAME_LIMIT), NAME_LIMIT);
}

// One DLL: its name, and its functions from its lookup table (or its
// address table when a linker left the lookup table out).
void ReadFunctions(TextPolicy texts, Reader& file, PeImage& image,
                   const pe::ImportDescriptor& descriptor) {
    std::string dll = Lower(NameAt(texts, file, image, descriptor.name.Value()));
    // Pushed before the table is looked up, so a library whose table does not map into the file is
    // still listed, without functions.
    image.libraries.push_back(dll);
    uint32_t lookup = descriptor.originalFirstThunk.Value();
    uint32_t table = lookup ? lookup : descriptor.firstThunk.Value();
    const uint32_t thunkSize = image.plus ? 8 : 4;
    const uint64_t ordinalFlag = image.plus ? ORDINAL_FLAG_64 : ORDINAL_FLAG_32;
    uint64_t thunk;
    if (!image.RvaToOffset(table, thunkSize, thunk)) return;
    for (; image.imports.size() < PE_IMPORT_LIMIT; thunk += thunkSize) {
        uint64_t entry = image.plus ? file.U64(thunk) : file.U32(thunk);
        if (entry == 0) return;
        // The top bit marks an import by ordinal: in PE32, 0x80000010 gives "dll!#16". Otherwise
        // the entry is the address of a hint with the name behind it.
        if (entry & ordinalFlag)
            image.imports.push_back(dll + "!#" + std::to_string(entry & ORDINAL_MASK));
        else
            image.imports.push_back(
                dll + "!" + NameAt(texts, file, image, static_cast<uint32_t>(entry) + HINT_SIZE));
    }
}

}  // namespace

void ReadImports(Reader& file, PeImage& image, Report& report) {
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.virtualAddress == 0) return;
    uint64_t at;
    if (!image.RvaToOffset(directory.virtualAddress, sizeof(pe::ImportDescriptor), at)) {
        report.Problem("import directory lies outside the file");
        return;
    }
    for (uint32_t dll = 0; dll < DLL_LIMIT && image.imports.size() < PE_IMPORT_LIMIT; ++dll) {
        pe::ImportDescriptor descriptor;
        if (!file.Read(at + uint64_t(dll) * sizeof descriptor, descriptor)) {
            report.Problem("import directory truncated");
            break;
        }
        // Both fields must be zero to end the list; a descriptor with just one of them set is
        // still read.
        if (descriptor.name.Value() == 0 && descriptor.firstThunk.Value() == 0) break;
        ReadFunctions(report.texts, file, image, descriptor);
    }
}

}  // namespace qvrc
