// A PE image found inside another file: its headers as the loader reads
// them, whole inside the file, and its extent: the headers, every
// section's raw data and a certificate table behind them.
#include <algorithm>
#include <cstring>

#include "formats/pe/pe.h"
#include "formats/pe/pe_image.h"
#include "formats/shared/coff_machines.h"

namespace qvrc {
namespace {

constexpr uint32_t NEW_HEADER_MIN = 4;  // the signature may overlap the MS-DOS header
constexpr uint32_t NEW_HEADER_MAX = 0x10000;
constexpr uint32_t SECTIONS_MAX = 96;
constexpr uint32_t FILE_ALIGNMENT_MAX = 0x10000;

bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The headers the loader takes: a known machine, a known optional header
// whose Windows fields are there, sections in a table that fits, a file
// alignment it accepts.
bool HeadersHold(Reader& object, const PeImage& image, const Report& scratch) {
    uint16_t sections = image.file.numberOfSections.Value();
    return scratch.problems.empty() && CoffMachineName(image.file.machine.Value()) &&
           image.hasWindowsFields && sections >= 1 && sections <= SECTIONS_MAX &&
           image.sections.size() == sections && PowerOfTwo(image.fileAlignment) &&
           image.fileAlignment <= FILE_ALIGNMENT_MAX && image.sizeOfHeaders <= object.Size() &&
           image.headersEnd <= image.sizeOfHeaders;
}

// Where the image's bytes end: each section's raw data inside the file,
// and a certificate table, which lies behind them.
bool Extent(Reader& object, const PeImage& image, uint64_t& end) {
    end = image.sizeOfHeaders;
    for (const PeSection& s : image.sections) {
        if (s.rawSize == 0) continue;
        uint64_t stop = uint64_t(s.rawOffset) + s.rawSize;
        if (stop > object.Size()) return false;
        end = std::max(end, stop);
    }
    PeDirectory certificates = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_SECURITY);
    uint64_t certificatesEnd = uint64_t(certificates.virtualAddress) + certificates.size;
    if (certificates.size != 0 && certificates.virtualAddress >= end &&
        certificatesEnd <= object.Size())
        end = certificatesEnd;
    return true;
}

}  // namespace

bool QuickPe(const uint8_t* mark, size_t available) {
    pe::DosHeader dos;
    if (available < sizeof dos) return true;
    std::memcpy(&dos, mark, sizeof dos);
    uint32_t header = dos.newHeader.Value();
    if (header < NEW_HEADER_MIN || header > NEW_HEADER_MAX) return false;
    return available < header + pe::PE_SIGNATURE_SIZE ||
           std::memcmp(mark + header, "PE\0\0", pe::PE_SIGNATURE_SIZE) == 0;
}

bool ProvePe(Reader& object, const ProofContext&, ObjectProof& proof) {
    pe::DosHeader dos;
    if (!object.Read(0, dos)) return false;
    uint32_t header = dos.newHeader.Value();
    if (header < NEW_HEADER_MIN || header > NEW_HEADER_MAX ||
        !object.Matches(header, "PE\0\0", pe::PE_SIGNATURE_SIZE))
        return false;
    PeImage image;
    Report scratch;
    uint64_t end = 0;
    if (!ReadPeImage(object, header, image, scratch) || !HeadersHold(object, image, scratch) ||
        !Extent(object, image, end))
        return false;
    std::string kind = image.plus ? "PE32+" : "PE32";
    bool executable = image.file.characteristics.Value() & pe::IMAGE_FILE_EXECUTABLE_IMAGE;
    kind += image.IsDll() ? " DLL" : executable ? " EXE" : " object";
    proof = {kind, CoffMachineName(image.file.machine.Value()), true, end, false};
    return true;
}

}  // namespace qvrc
