// MZ executables: PE32 and PE32+ images, and the older kinds behind an MZ
// header (NE, LE, LX, plain DOS).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/pe/dos_sfx.h"
#include "formats/pe/pe.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_image.h"
#include "formats/pe/pe_imports.h"
#include "formats/pe/pe_resources.h"
#include "formats/shared/coff_machines.h"

namespace qvrc {
namespace {

std::string MachineName(uint16_t machine) {
    const char* name = CoffMachineName(machine);
    return name ? name : "unknown machine " + Hex(machine);
}

// "console subsystem", or "unknown subsystem 65535": the word said once.
std::string SubsystemText(uint16_t subsystem) {
    static const std::map<uint16_t, const char*> names = {
        {1, "native"},
        {2, "GUI"},
        {3, "console"},
        {5, "OS/2 console"},
        {7, "POSIX console"},
        {9, "Windows CE GUI"},
        {10, "EFI application"},
        {11, "EFI boot service driver"},
        {12, "EFI runtime driver"},
        {13, "EFI ROM"},
        {14, "Xbox"},
        {16, "boot application"},
    };
    auto found = names.find(subsystem);
    return found != names.end() ? std::string(found->second) + " subsystem"
                                : "unknown subsystem " + std::to_string(subsystem);
}

// Raw data of each section, clipped to the file, for its entropy.
void ReportRegions(Reader& file, const PeImage& image, Report& report) {
    for (const PeSection& s : image.sections) {
        if (s.rawSize == 0) continue;
        // The sum is made in 64 bits, since a 32-bit offset plus a 32-bit size can wrap and pass
        // the check against the file's size.
        uint64_t start = s.rawOffset, stop = uint64_t(s.rawOffset) + s.rawSize;
        if (stop > file.Size()) {
            report.Problem("section " + s.name + " extends past the end of the file");
            stop = file.Size();
        }
        // A section that starts at or past the end of the file leaves nothing after clipping, so
        // it gets the problem but no region.
        if (start < stop) report.regions.push_back({s.name, start, stop - start});
    }
}

// The bytes of a COFF symbol table that starts at `end`, with the string
// table behind it, as GNU ld leaves them behind the sections of a program
// not stripped; 0 when there is none, or it does not fit the file.
uint64_t CoffSymbolsAt(Reader& file, const PeImage& image, uint64_t end, Report& report) {
    uint32_t count = image.file.numberOfSymbols.Value();
    if (image.file.pointerToSymbolTable.Value() != end || count == 0) return 0;
    if (!file.Holds(end, count, coff::SYMBOL_SIZE)) {
        report.Problem("COFF symbol table of " + Plural(count, "symbol") +
                       " runs past the end of the file");
        return 0;
    }
    uint64_t strings = end + uint64_t(count) * coff::SYMBOL_SIZE;
    uint32_t stringsSize = file.Has(strings, 4) ? file.U32(strings) : 0;
    if (stringsSize < 4 || !file.Has(strings, stringsSize)) stringsSize = 0;  // no names
    uint64_t size = strings - end + stringsSize;
    report.Add(LineKind::Detail,
               "COFF symbol table after the sections: " + Plural(count, "symbol") + ", " +
                   Plural(size, "byte") + (stringsSize ? " with their names" : ""));
    return size;
}

// What lies behind the last section, but for a COFF symbol table there and
// a certificate table that the security directory places there: it belongs
// to the signature.
void ReportOverlay(Reader& file, const PeImage& image, Report& report) {
    if (image.rawEnd == 0) return;
    uint64_t end = std::max(image.rawEnd, image.headersEnd);
    end += CoffSymbolsAt(file, image, end, report);
    if (file.Size() <= end) return;
    uint64_t overlay = file.Size() - end;
    PeDirectory certificates = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_SECURITY);
    uint64_t certStart = certificates.virtualAddress;
    uint64_t certStop = std::min<uint64_t>(certStart + certificates.size, file.Size());
    if (certificates.size != 0 && certStart >= end && certStart < certStop)
        overlay -= certStop - certStart;
    if (overlay == 0) return;
    report.Add(LineKind::Overlay, Plural(overlay, "byte") + " after the last section");
    report.places.hasOverlay = true;  // where appended data starts, for the rules
    report.places.overlay = certificates.size != 0 && certStart == end ? certStop : end;
    // A signed bundle's trailer lies before the certificate table.
    if (image.AppendedDataEnd(file.Size()) < file.Size())
        report.places.overlayEnd = image.AppendedDataEnd(file.Size());
}

std::string FormatLine(const PeImage& image) {
    std::string kind = image.magic == pe::OPTIONAL_MAGIC_PE32        ? "PE32"
                       : image.magic == pe::OPTIONAL_MAGIC_PE32_PLUS ? "PE32+"
                                                                     : "PE";
    bool executable = image.file.characteristics.Value() & pe::IMAGE_FILE_EXECUTABLE_IMAGE;
    std::string role = image.IsDll() ? "DLL" : executable ? "EXE" : "object";
    std::string line =
        kind + " executable (" + role + ") for " + MachineName(image.file.machine.Value());
    if (image.hasWindowsFields) line += ", " + SubsystemText(image.subsystem);
    if (image.IsManaged()) line += ", .NET assembly";
    return line;
}

// What DOS loads is the image its header counts in pages; 0 when the
// header counts none or the image takes the whole file.
uint64_t DosImageEnd(Reader& file, const pe::DosHeader& dos) {
    uint32_t pages = dos.pages.Value(), last = dos.lastPageBytes.Value();
    if (pages == 0) return 0;
    uint64_t image = uint64_t(pages) * pe::DOS_PAGE_SIZE;
    // The last page may be partly used: 3 pages of 512 bytes with 100 in the last give 1536 - 412
    // = 1124. Zero means a full last page, and a count of a whole page or more is ignored.
    if (last != 0 && last < pe::DOS_PAGE_SIZE) image -= pe::DOS_PAGE_SIZE - last;
    return image < file.Size() ? image : 0;
}

// What follows the image (a self-extractor's archive) is the overlay, for the rules.
void ReportDosOverlay(Reader& file, const pe::DosHeader& dos, Report& report) {
    uint64_t image = DosImageEnd(file, dos);
    if (image == 0) return;
    // DosImageEnd returns a nonzero end only when it lies below the file's size, so this
    // subtraction cannot wrap.
    report.Add(LineKind::Overlay, Plural(file.Size() - image, "byte") + " after the DOS image");
    report.places.hasOverlay = true;
    report.places.overlay = image;
}

void IdentifyPe(Reader& file, uint64_t newHeader, Report& report) {
    PeImage image;
    if (!ReadPeImage(file, newHeader, image, report)) {
        report.Add(LineKind::Format, "PE image");
        return;
    }
    report.Add(LineKind::Format, FormatLine(image));
    ReadResources(file, image, report);
    ReadImports(file, image, report);
    ReadRichHeader(file, image, report);
    for (PeDetection detect : PE_DETECTIONS) detect(file, image, report);
    uint32_t timestamp = image.file.timeDateStamp.Value();
    report.Add(LineKind::Linked, timestamp ? UtcTime(timestamp) : "no timestamp");
    std::vector<std::string> names;
    for (const PeSection& s : image.sections) names.push_back(s.name);
    report.Add(LineKind::Sections, names.empty() ? "none" : JoinLimited(report.texts, names, 90));
    ReportRegions(file, image, report);
    ReportOverlay(file, image, report);
}

}  // namespace

bool IdentifyMz(Reader& file, Report& report) {
    if (!file.Matches(0, "MZ")) return false;
    // The loader maps the file into zeroed memory: a header cut short
    // within e_lfanew reads as zeros from there on.
    pe::DosHeader dos;
    if (file.ReadZeroFilled(0, dos) <= offsetof(pe::DosHeader, newHeader)) {
        report.Add(LineKind::Format, "MS-DOS MZ executable");
        report.Problem("MZ header truncated");
        return true;
    }
    uint32_t header = dos.newHeader.Value();
    if (file.Matches(header, "PE\0\0", pe::PE_SIGNATURE_SIZE)) {
        IdentifyPe(file, header, report);
    } else if (file.Matches(header, "NE")) {
        report.Add(LineKind::Format, "NE executable (16-bit Windows or OS/2)");
    } else if (file.Matches(header, "LE")) {
        report.Add(LineKind::Format, "LE executable (virtual device driver or DOS extender)");
    } else if (file.Matches(header, "LX")) {
        report.Add(LineKind::Format, "LX executable (32-bit OS/2)");
    } else {
        if (!IdentifyDosSelfExtractor(file, DosImageEnd(file, dos), report)) {
            report.Add(LineKind::Format, "MS-DOS MZ executable, not PE");
            // A relocation table that starts inside the 64-byte header leaves
            // no room for a new header: e_lfanew's bytes are the program's.
            if (header >= file.Size() && dos.relocationTable.Value() >= sizeof dos)
                report.Problem("new header offset " + Hex(header) +
                               " lies past the end of the file");
        }
        ReportDosOverlay(file, dos, report);
    }
    return true;
}

}  // namespace qvrc
