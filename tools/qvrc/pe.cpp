// MZ executables: PE32 and PE32+ images, and the older kinds behind an MZ
// header (NE, LE, LX, plain DOS).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "entropy.h"
#include "formats.h"
#include "packing_verdict.h"
#include "pe_imports.h"

namespace qvrc {
namespace {

constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t SECTION_LIMIT = 96;  // the most the platform's loader accepts
constexpr uint32_t CLR_DIRECTORY = 14;

// A number missing from the table is shown in hex, so the result is never empty.
std::string MachineName(uint16_t machine) {
    static const std::map<uint16_t, const char*> names = {
        {0x014C, "i386"},     {0x8664, "AMD64"},       {0x01C0, "ARM"},
        {0x01C2, "ARM Thumb"}, {0x01C4, "ARM Thumb-2"}, {0xAA64, "ARM64"},
        {0xA641, "ARM64EC"},  {0x0200, "IA-64"},       {0x0166, "MIPS"},
        {0x01F0, "PowerPC"},  {0x0EBC, "EFI byte code"}, {0x5032, "RISC-V 32"},
        {0x5064, "RISC-V 64"}, {0x6264, "LoongArch 64"},
    };
    auto found = names.find(machine);
    return found != names.end() ? found->second : "machine " + Hex(machine);
}

std::string SubsystemName(uint16_t subsystem) {
    static const std::map<uint16_t, const char*> names = {
        {1, "native"},      {2, "GUI"},           {3, "console"},
        {5, "OS/2 console"}, {7, "POSIX console"}, {9, "Windows CE GUI"},
        {10, "EFI application"}, {11, "EFI boot service driver"},
        {12, "EFI runtime driver"}, {13, "EFI ROM"}, {14, "Xbox"},
        {16, "boot application"},
    };
    auto found = names.find(subsystem);
    return found != names.end() ? found->second : "subsystem " + std::to_string(subsystem);
}

// ReadSections fills this by position. The order differs from that of the file, where the virtual
// size and address come before the raw ones.
struct Section {
    std::string name;
    uint32_t rawSize, rawOffset;
    uint32_t virtualSize, virtualAddress;
    uint32_t characteristics;
};

constexpr uint32_t SCN_MEM_EXECUTE = 0x20000000;
constexpr uint32_t SCN_MEM_WRITE = 0x80000000;
constexpr uint32_t IMPORT_DIRECTORY = 1;
constexpr size_t CODE_SAMPLE = 1 << 20;  // entropy of the entry section's start

std::string SectionName(Reader& file, uint64_t at) {
    // A name of exactly eight characters, such as ".textbss", has no terminating NUL, so its
    // length must be bounded by the field.
    char name[8] = {};
    file.Bytes(at, name, sizeof name);
    std::string text = Printable(std::string(name, strnlen(name, sizeof name)), 8);
    return text.empty() ? "(unnamed)" : text;
}

std::vector<Section> ReadSections(Reader& file, uint64_t table, uint32_t count, Report& report) {
    // Too many sections is reported but not fatal: the first 96 are still read.
    if (count > SECTION_LIMIT) {
        report.Problem("section count " + std::to_string(count) + " exceeds " +
                       std::to_string(SECTION_LIMIT));
        count = SECTION_LIMIT;
    }
    std::vector<Section> sections;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = table + uint64_t(i) * SECTION_HEADER_SIZE;
        if (!file.Has(at, SECTION_HEADER_SIZE)) {
            report.Problem("section table truncated");
            break;
        }
        // The offsets follow the order of the struct: raw size 16, raw pointer 20, virtual size 8,
        // virtual address 12, flags 36.
        sections.push_back({SectionName(file, at), file.U32(at + 16), file.U32(at + 20),
                            file.U32(at + 8), file.U32(at + 12), file.U32(at + 36)});
    }
    return sections;
}

// Raw data of each section, clipped to the file; what lies behind the last
// of them is the overlay.
void ReportLayout(Reader& file, const std::vector<Section>& sections, Report& report) {
    // Keeps the highest end seen, since nothing makes the table list sections in file order.
    uint64_t end = 0;
    for (const Section& s : sections) {
        if (s.rawSize == 0) continue;
        // Offset plus size is summed in 64 bits, because two 32-bit values can wrap.
        uint64_t start = s.rawOffset, stop = uint64_t(s.rawOffset) + s.rawSize;
        if (stop > file.Size()) {
            report.Problem("section " + s.name + " extends past the end of the file");
            stop = file.Size();
        }
        // A section that starts past the end has start >= stop after clipping and gives no region.
        // It still raises end to the file size, which rules out an overlay.
        if (start < stop) report.regions.push_back({s.name, start, stop - start});
        end = std::max(end, stop);
    }
    // If the last section ends at 4096 in a file of 5000 bytes, the overlay is 904 bytes at 4096.
    // Without any raw data end stays 0 and no overlay is claimed.
    if (end > 0 && file.Size() > end) {
        report.Add("overlay: " + Plural(file.Size() - end, "byte") + " after the last section");
        report.places.hasOverlay = true;
        report.places.overlay = end;
    }
}

// Where the detection rules may look: the entry point's file offset and
// every section's raw data, clipped to the file.
void RecordPlaces(Reader& file, const std::vector<Section>& sections, uint32_t entryRva,
                  Report& report) {
    for (const Section& s : sections) {
        // Clipping both ends keeps stop >= start. A section wholly outside the file becomes an
        // empty range, so the list still has one entry per section.
        uint64_t start = std::min<uint64_t>(s.rawOffset, file.Size());
        uint64_t stop = std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, file.Size());
        report.places.sections.push_back({s.name, start, stop - start});
        // May wrap when the entry lies below this section; the condition below uses it only once
        // entryRva >= virtualAddress holds.
        uint32_t delta = entryRva - s.virtualAddress;
        if (!report.places.hasEntryPoint && entryRva >= s.virtualAddress && delta < s.rawSize) {
            report.places.hasEntryPoint = true;
            // With entry 0x1234, section address 0x1000 and raw offset 0x400, delta is 0x234 and
            // the file offset 0x634. The first section that fits wins.
            report.places.entryPoint = uint64_t(s.rawOffset) + delta;
        }
    }
}

// Returns 0 for a directory that is absent, and ReadPeImports takes 0 as no imports. Two things
// must hold: the entry fits in the declared optional header, and the directory count exceeds the
// index. For imports in PE32 the entry is at 96 + 8 = 104, so the header needs 112 bytes.
uint32_t DirectoryRva(Reader& file, uint64_t optional, bool plus, uint16_t optionalSize,
                      uint32_t index) {
    uint32_t countOffset = plus ? 108 : 92, directories = plus ? 112 : 96;
    uint32_t entry = directories + index * 8;
    if (optionalSize < entry + 8 || file.U32(optional + countOffset) <= index) return 0;
    return file.U32(optional + entry);
}

// What the packing verdict weighs, and the imports the rules look at.
void WeighPacking(Reader& file, const std::vector<Section>& sections, uint32_t entryRva,
                  uint32_t importRva, bool plus, Report& report) {
    PackingEvidence evidence;
    evidence.sectionCount = sections.size();
    std::vector<PeSectionSpan> spans;
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        spans.push_back({s.virtualAddress, s.virtualSize, s.rawOffset, s.rawSize});
        // Stands before the continue below, so it covers all sections and not just the one with
        // the entry point.
        if ((s.characteristics & SCN_MEM_EXECUTE) && (s.characteristics & SCN_MEM_WRITE))
            evidence.writableExecutable.push_back(s.name);
        // The larger size is used because either can be the smaller: raw data is padded for
        // alignment, while a section filled in at run time may have little or none.
        uint32_t extent = std::max(s.virtualSize, s.rawSize);
        // A non-empty codeSection marks the entry section as found. That works because SectionName
        // never returns an empty name.
        if (entryRva == 0 || !evidence.codeSection.empty() || entryRva < s.virtualAddress ||
            entryRva - s.virtualAddress >= extent)
            continue;
        evidence.entryInLastSection = i + 1 == sections.size();
        Histogram code;
        std::vector<uint8_t> bytes = file.Block(s.rawOffset, std::min<size_t>(s.rawSize, CODE_SAMPLE));
        code.Add(bytes.data(), bytes.size());
        // A section without bytes in the file has no entropy to judge, so the value is marked
        // unknown rather than left to pass for a low one.
        evidence.codeEntropyKnown = code.total > 0;
        evidence.codeEntropy = code.BitsPerByte();
        evidence.codeSection = s.name;
    }
    // Needs the spans of all sections, since import tables may lie in any of them, and so must
    // follow the loop.
    report.places.imports = ReadPeImports(file, importRva, spans, plus, report);
    evidence.importsKnown = !evidence.codeSection.empty();  // no entry point, no loader to judge
    evidence.imports = report.places.imports;
    ReportPackingVerdict(evidence, report);
}

// The count field must lie within the optional header before it is read. The entry itself is at
// 208 in PE32 and 224 in PE32+, and both its address and its size must be set.
bool HasClrHeader(Reader& file, uint64_t optional, bool plus, uint16_t optionalSize) {
    uint32_t countOffset = plus ? 108 : 92, directories = plus ? 112 : 96;
    if (optionalSize < countOffset + 4 || file.U32(optional + countOffset) <= CLR_DIRECTORY)
        return false;
    uint32_t entry = directories + CLR_DIRECTORY * 8;
    if (optionalSize < entry + 8) return false;
    return file.U32(optional + entry) != 0 && file.U32(optional + entry + 4) != 0;
}

// Takes the offset of the "PE" signature. Damage is reported as problems while reading goes on;
// only a cut COFF header ends it early.
void IdentifyPe(Reader& file, uint64_t header, Report& report) {
    uint64_t coff = header + 4;
    if (!file.Has(coff, 20)) {
        report.Add("PE image");
        report.Problem("COFF header truncated");
        return;
    }
    uint16_t machine = file.U16(coff), sectionCount = file.U16(coff + 2);
    uint32_t timestamp = file.U32(coff + 4);
    uint16_t optionalSize = file.U16(coff + 16), characteristics = file.U16(coff + 18);
    uint64_t optional = coff + 20;
    uint16_t magic = file.U16(optional);
    // Decides where the data directories start and how wide import thunks are. An unknown magic is
    // handled with the PE32 layout.
    bool plus = magic == 0x20B;

    std::string kind = magic == 0x10B ? "PE32" : plus ? "PE32+" : "PE";
    // The DLL flag is tested first because DLLs have the executable flag 0x0002 set as well.
    std::string role = (characteristics & 0x2000) ? "DLL" : (characteristics & 0x0002) ? "EXE" : "object";
    std::string line = kind + " executable (" + role + ") for " + MachineName(machine);
    // The subsystem is two bytes at offset 68 in both PE32 and PE32+, hence the 70.
    if (optionalSize >= 70 && file.Has(optional, 70))
        line += ", " + SubsystemName(file.U16(optional + 68)) + " subsystem";
    else
        report.Problem("optional header truncated");
    if (magic != 0x10B && !plus) report.Problem("unknown optional header magic " + Hex(magic));
    bool managed = HasClrHeader(file, optional, plus, optionalSize);
    if (managed) line += ", .NET assembly";
    report.Add(line);
    report.Add(timestamp ? "linked: " + UtcTime(timestamp) : "linked: no timestamp");

    // The section table follows the optional header by its declared size, not by the size usual
    // for the magic.
    std::vector<Section> sections =
        ReadSections(file, optional + optionalSize, sectionCount, report);
    std::vector<std::string> names;
    for (const Section& s : sections) names.push_back(s.name);
    report.Add(names.empty() ? "sections: none" : "sections: " + JoinLimited(names, 90));
    ReportLayout(file, sections, report);
    // The entry address takes bytes 16 to 19 of the optional header; 0 stands for no entry point.
    uint32_t entryRva = optionalSize >= 20 ? file.U32(optional + 16) : 0;
    RecordPlaces(file, sections, entryRva, report);
    // Managed images skip both the verdict and the reading of imports, because their code is IL
    // and their native import table says little about it.
    if (!managed)
        WeighPacking(file, sections, entryRva,
                     DirectoryRva(file, optional, plus, optionalSize, IMPORT_DIRECTORY), plus, report);
}

}  // namespace

// Returns true as soon as the MZ magic is there, even for a damaged file, since the format is
// settled by then.
bool IdentifyMz(Reader& file, Report& report) {
    if (!file.Matches(0, "MZ", 2)) return false;
    // The offset of the newer header takes the last four bytes of these 64, so it can be read only
    // after this test.
    if (!file.Has(0, 64)) {
        report.Add("MS-DOS MZ executable");
        report.Problem("MZ header truncated");
        return true;
    }
    uint32_t header = file.U32(0x3C);
    // The length is passed explicitly because the signature contains NULs.
    if (file.Matches(header, "PE\0\0", 4)) {
        IdentifyPe(file, header, report);
    } else if (file.Matches(header, "NE", 2)) {
        report.Add("NE executable (16-bit Windows or OS/2)");
    } else if (file.Matches(header, "LE", 2)) {
        report.Add("LE executable (virtual device driver or DOS extender)");
    } else if (file.Matches(header, "LX", 2)) {
        report.Add("LX executable (32-bit OS/2)");
    } else {
        report.Add("MS-DOS MZ executable, not PE");
    }
    return true;
}

}  // namespace qvrc
