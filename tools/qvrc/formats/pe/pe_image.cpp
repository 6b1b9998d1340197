#include "formats/pe/pe_image.h"

#include <algorithm>
#include <cstring>

#include "report/fields.h"

namespace qvrc {
namespace {

constexpr size_t LONG_NAME_LIMIT = 32;

// MinGW writes names longer than eight characters as "/N": offset N into
// the COFF string table behind the symbols.
std::string LongName(Reader& file, const pe::FileHeader& header, const std::string& name) {
    if (name.size() < 2 || name[0] != '/' || name.size() > 8) return name;
    uint64_t index = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return name;
        index = index * 10 + uint64_t(name[i] - '0');
    }
    if (header.pointerToSymbolTable == 0) return name;
    uint64_t table = header.pointerToSymbolTable +
                     uint64_t(header.numberOfSymbols) * pe::COFF_SYMBOL_SIZE;
    uint32_t tableSize = file.U32(table);
    if (index < 4 || index >= tableSize) return name;
    std::string text = TextBeforeNul(file, table + index, LONG_NAME_LIMIT + 1);
    return text.empty() ? name : Printable(text, LONG_NAME_LIMIT);
}

std::string ShortName(const pe::SectionHeader& header) {
    std::string text = Printable(std::string(header.name, strnlen(header.name, sizeof header.name)),
                                 sizeof header.name);
    return text.empty() ? "(unnamed)" : text;
}

void ReadSections(Reader& file, uint64_t table, PeImage& image, Report& report) {
    uint32_t count = image.file.numberOfSections;
    if (count > pe::SECTION_LIMIT) {
        report.Problem("section count " + std::to_string(count) + " exceeds " +
                       std::to_string(pe::SECTION_LIMIT));
        count = pe::SECTION_LIMIT;
    }
    for (uint32_t i = 0; i < count; ++i) {
        pe::SectionHeader header;
        if (!file.Read(table + uint64_t(i) * sizeof header, header)) {
            report.Problem("section table truncated");
            break;
        }
        image.sections.push_back({LongName(file, image.file, ShortName(header)),
                                  header.virtualAddress, header.virtualSize,
                                  header.pointerToRawData, header.sizeOfRawData,
                                  header.characteristics});
    }
}

// The fields both optional header kinds share, from whichever is there.
template <typename Optional>
void TakeOptional(const Optional& optional, PeImage& image) {
    image.linkerMajor = optional.majorLinkerVersion;
    image.linkerMinor = optional.minorLinkerVersion;
    image.subsystem = optional.subsystem;
    image.dllCharacteristics = optional.dllCharacteristics;
    image.sizeOfHeaders = optional.sizeOfHeaders;
    image.entryPoint = optional.addressOfEntryPoint;
}

template <typename Optional>
void ReadOptional(Reader& file, uint64_t at, PeImage& image, Report& report) {
    Optional optional;
    if (image.file.sizeOfOptionalHeader < sizeof optional || !file.Read(at, optional)) {
        report.Problem("optional header truncated");
        return;
    }
    image.hasWindowsFields = true;
    image.checkSumOffset = at + offsetof(Optional, checkSum);
    TakeOptional(optional, image);
    uint32_t room = (image.file.sizeOfOptionalHeader - sizeof optional) / sizeof(pe::DataDirectory);
    uint32_t count = std::min({optional.numberOfRvaAndSizes, room, pe::DIRECTORY_COUNT});
    image.directoriesOffset = at + sizeof optional;
    for (uint32_t i = 0; i < count; ++i) {
        pe::DataDirectory directory;
        if (!file.Read(image.directoriesOffset + i * sizeof directory, directory)) break;
        image.directories.push_back(directory);
    }
}

}  // namespace

pe::DataDirectory PeImage::Directory(uint32_t index) const {
    return index < directories.size() ? directories[index] : pe::DataDirectory{};
}

bool PeImage::IsManaged() const {
    pe::DataDirectory clr = Directory(pe::IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR);
    return clr.virtualAddress != 0 && clr.size != 0;
}

bool PeImage::RvaToOffset(uint32_t rva, uint32_t size, uint64_t& offset) const {
    if (uint64_t(rva) + size <= sizeOfHeaders) {
        offset = rva;
        return true;
    }
    for (const PeSection& s : sections) {
        if (rva < s.virtualAddress) continue;
        uint64_t into = rva - s.virtualAddress;
        if (into + size <= s.rawSize) {
            offset = s.rawOffset + into;
            return true;
        }
    }
    return false;
}

bool ReadPeImage(Reader& file, uint64_t newHeader, PeImage& image, Report& report) {
    image.newHeader = newHeader;
    uint64_t coff = newHeader + pe::PE_SIGNATURE_SIZE;
    if (!file.Read(coff, image.file)) {
        report.Problem("COFF header truncated");
        return false;
    }
    uint64_t optional = coff + sizeof image.file;
    image.magic = file.U16(optional);
    image.plus = image.magic == pe::OPTIONAL_MAGIC_PE32_PLUS;
    if (image.plus)
        ReadOptional<pe::OptionalHeader64>(file, optional, image, report);
    else if (image.magic == pe::OPTIONAL_MAGIC_PE32)
        ReadOptional<pe::OptionalHeader32>(file, optional, image, report);
    else
        report.Problem("unknown optional header magic " + Hex(image.magic));
    ReadSections(file, optional + image.file.sizeOfOptionalHeader, image, report);
    for (const PeSection& s : image.sections)
        if (s.rawSize != 0)
            image.rawEnd = std::max(image.rawEnd, std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, file.Size()));
    return true;
}

}  // namespace qvrc
