#include "formats/pe/pe_image.h"

#include <algorithm>
#include <cstring>

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {
namespace {

constexpr size_t LONG_NAME_LIMIT = 32;
// The loader takes a section's raw data from its offset rounded down to
// this, when the file alignment is at least this large.
constexpr uint32_t LOADER_RAW_ROUNDING = 0x200;

// The offset the loader reads a section's raw data from.
uint32_t LoaderRawOffset(uint32_t pointerToRawData, uint32_t fileAlignment) {
    if (fileAlignment < LOADER_RAW_ROUNDING) return pointerToRawData;
    return pointerToRawData & ~(LOADER_RAW_ROUNDING - 1);
}

// MinGW writes names longer than eight characters as "/N": offset N into
// the COFF string table behind the symbols.
std::string LongName(TextPolicy texts, Reader& file, const pe::FileHeader& header,
                     const std::string& name) {
    if (name.size() < 2 || name[0] != '/' || name.size() > 8) return name;
    uint64_t index = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return name;
        index = index * 10 + uint64_t(name[i] - '0');
    }
    if (header.pointerToSymbolTable.Value() == 0) return name;
    uint64_t table = header.pointerToSymbolTable.Value() +
                     uint64_t(header.numberOfSymbols.Value()) * coff::SYMBOL_SIZE;
    uint32_t tableSize = file.U32(table);
    if (index < 4 || index >= tableSize) return name;
    std::string text = TextBeforeNul(file, table + index, LONG_NAME_LIMIT + 1);
    return text.empty() ? name : Printable(texts, text, LONG_NAME_LIMIT);
}

std::string ShortName(TextPolicy texts, const pe::SectionHeader& header) {
    std::string text =
        Printable(texts, std::string(header.name, strnlen(header.name, sizeof header.name)),
                  sizeof header.name);
    return text.empty() ? "(unnamed)" : text;
}

void ReadSections(Reader& file, uint64_t table, PeImage& image, Report& report) {
    uint32_t count = image.file.numberOfSections.Value();
    if (count > pe::SECTION_LIMIT) {
        report.Problem("section count " + std::to_string(count) + " exceeds " +
                       std::to_string(pe::SECTION_LIMIT));
        count = pe::SECTION_LIMIT;
    }
    for (uint32_t i = 0; i < count; ++i) {
        pe::SectionHeader header;
        if (file.ReadZeroFilled(table + uint64_t(i) * sizeof header, header) == 0) {
            report.Problem("section table truncated");
            break;
        }
        uint32_t raw = LoaderRawOffset(header.pointerToRawData.Value(), image.fileAlignment);
        image.sections.push_back(
            {LongName(report.texts, file, image.file, ShortName(report.texts, header)),
             header.virtualAddress.Value(), header.virtualSize.Value(), raw,
             header.sizeOfRawData.Value(), header.characteristics.Value()});
    }
}

// The fields both optional header kinds share, from whichever is there.
template <typename Optional>
void TakeOptional(const Optional& optional, PeImage& image) {
    image.linkerMajor = optional.majorLinkerVersion;
    image.linkerMinor = optional.minorLinkerVersion;
    image.subsystem = optional.subsystem.Value();
    image.dllCharacteristics = optional.dllCharacteristics.Value();
    image.sizeOfHeaders = optional.sizeOfHeaders.Value();
    image.fileAlignment = optional.fileAlignment.Value();
    image.imageBase = optional.imageBase.Value();
    image.entryPoint = optional.addressOfEntryPoint.Value();
}

// The loader reads the optional header's fields where the structure puts
// them, whatever SizeOfOptionalHeader says (that only places the section
// table), and zeros past the end of the file; the directories it uses are
// those NumberOfRvaAndSizes counts, though the section table overlaps them.
template <typename Optional>
void ReadOptional(Reader& file, uint64_t at, PeImage& image) {
    Optional optional;
    file.ReadZeroFilled(at, optional);
    image.hasWindowsFields = true;
    image.checkSumOffset = at + offsetof(Optional, checkSum);
    TakeOptional(optional, image);
    uint32_t count = std::min(optional.numberOfRvaAndSizes.Value(), pe::DIRECTORY_COUNT);
    image.directoriesOffset = at + sizeof optional;
    for (uint32_t i = 0; i < count; ++i) {
        pe::DataDirectory directory;
        file.ReadZeroFilled(image.directoriesOffset + i * sizeof directory, directory);
        image.directories.push_back({directory.virtualAddress.Value(), directory.size.Value()});
    }
}

// An entry that points at anything but a COR20 header (its own size first)
// whose metadata directory leads to a metadata root makes no assembly,
// whatever the entry says.
uint32_t MetadataSignature(Reader& file, uint64_t root) {
    pe::MetadataRoot header;
    file.ReadZeroFilled(root, header);
    return header.signature.Value();
}

bool ReadClrHeader(Reader& file, PeImage& image, Report& report) {
    PeDirectory clr = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR);
    if (clr.virtualAddress == 0 && clr.size == 0) return false;
    uint64_t at;
    pe::Cor20Header header;
    uint64_t root;
    if (clr.size >= sizeof header && image.RvaToOffset(clr.virtualAddress, sizeof header, at) &&
        file.Read(at, header) && header.cb.Value() >= sizeof header &&
        image.RvaToOffset(header.metaData.virtualAddress.Value(), sizeof(pe::MetadataRoot), root) &&
        MetadataSignature(file, root) == pe::METADATA_SIGNATURE) {
        image.clrHeader = header;
        return true;
    }
    report.Problem("CLR directory entry (RVA " + Hex(clr.virtualAddress) + ", " +
                   Plural(clr.size, "byte") + ") points at no .NET header");
    return false;
}

// A section table that starts inside the optional header's fixed fields
// makes the same bytes both: the loader takes the table where the header's
// size puts it (the smallest programs it runs are made so), but the fields
// under it are no longer what they say.
void ReportOverlappedFields(const PeImage& image, Report& report) {
    size_t fixed = image.plus ? sizeof(pe::OptionalHeader64) : sizeof(pe::OptionalHeader32);
    uint16_t declared = image.file.sizeOfOptionalHeader.Value();
    if (!image.hasWindowsFields || image.sections.empty() || declared >= fixed) return;
    report.Problem("section table overlaps the optional header: SizeOfOptionalHeader " +
                   std::to_string(declared) + ", its fields take " + std::to_string(fixed) +
                   " bytes");
}

}  // namespace

std::string PeImage::LinkerVersion() const {
    std::string minor = std::to_string(linkerMinor);
    return std::to_string(linkerMajor) + (linkerMinor < 10 ? ".0" : ".") + minor;
}

PeDirectory PeImage::Directory(uint32_t index) const {
    return index < directories.size() ? directories[index] : PeDirectory{};
}

uint64_t PeImage::AppendedDataEnd(uint64_t fileSize) const {
    PeDirectory certificates = Directory(pe::IMAGE_DIRECTORY_ENTRY_SECURITY);
    uint64_t end = std::max(rawEnd, headersEnd), start = certificates.virtualAddress;
    bool follows = certificates.size != 0 && start > end && start < fileSize;
    return follows ? start : fileSize;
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

bool PeImage::RvaToFileOffset(uint32_t rva, uint32_t size, uint64_t fileSize,
                              uint64_t& offset) const {
    if (RvaToOffset(rva, size, offset)) return true;
    for (const PeSection& s : sections) {
        if (rva < s.virtualAddress || rva - s.virtualAddress >= std::max(s.virtualSize, s.rawSize))
            continue;
        uint64_t at = uint64_t(s.rawOffset) + (rva - s.virtualAddress);
        if (at > fileSize || size > fileSize - at) return false;
        offset = at;
        return true;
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
        ReadOptional<pe::OptionalHeader64>(file, optional, image);
    else if (image.magic == pe::OPTIONAL_MAGIC_PE32)
        ReadOptional<pe::OptionalHeader32>(file, optional, image);
    else
        report.Problem("unknown optional header magic " + Hex(image.magic));
    uint64_t table = optional + image.file.sizeOfOptionalHeader.Value();
    ReadSections(file, table, image, report);
    ReportOverlappedFields(image, report);
    image.managed = ReadClrHeader(file, image, report);
    // Headers placed behind the sections are no overlay; nor is an optional
    // header (its directories too) that the section table does not cover.
    uint64_t directoriesEnd =
        image.directoriesOffset + image.directories.size() * sizeof(pe::DataDirectory);
    image.headersEnd = std::min(std::max(table + image.sections.size() * sizeof(pe::SectionHeader),
                                         image.hasWindowsFields ? directoriesEnd : 0),
                                file.Size());
    for (const PeSection& s : image.sections)
        if (s.rawSize != 0)
            image.rawEnd = std::max(
                image.rawEnd, std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, file.Size()));
    return true;
}

}  // namespace qvrc
