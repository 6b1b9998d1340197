// MZ executables: PE32 and PE32+ images, and the older kinds behind an MZ
// header (NE, LE, LX, plain DOS).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "formats.h"

namespace qvrc {
namespace {

constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t SECTION_LIMIT = 96;  // the most the platform's loader accepts
constexpr uint32_t CLR_DIRECTORY = 14;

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

// Section names that executable packers leave behind. A hint, never proof:
// anyone may name a section anything.
const char* PackerOf(const std::string& section) {
    static const std::map<std::string, const char*> packers = {
        {"UPX0", "UPX"},         {"UPX1", "UPX"},          {"UPX2", "UPX"},
        {".UPX0", "UPX"},        {".UPX1", "UPX"},         {".aspack", "ASPack"},
        {".adata", "ASPack"},    {".MPRESS1", "MPRESS"},   {".MPRESS2", "MPRESS"},
        {".petite", "Petite"},   {".nsp0", "NsPack"},      {".nsp1", "NsPack"},
        {".themida", "Themida"}, {".winlice", "WinLicense"}, {".vmp0", "VMProtect"},
        {".vmp1", "VMProtect"},  {".enigma1", "Enigma"},   {".enigma2", "Enigma"},
        {"PEC2", "PECompact"},   {"PEC2TO", "PECompact"},  {".packed", "RLPack"},
        {".RLPack", "RLPack"},   {"MEW", "MEW"},           {".perplex", "Perplex"},
        {".yP", "Y0da"},         {".spack", "Simple Pack"},
    };
    auto found = packers.find(section);
    return found != packers.end() ? found->second : nullptr;
}

struct Section {
    std::string name;
    uint32_t rawSize, rawOffset;
};

std::string SectionName(Reader& file, uint64_t at) {
    char name[8] = {};
    file.Bytes(at, name, sizeof name);
    std::string text = Printable(std::string(name, strnlen(name, sizeof name)), 8);
    return text.empty() ? "(unnamed)" : text;
}

std::vector<Section> ReadSections(Reader& file, uint64_t table, uint32_t count, Report& report) {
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
        sections.push_back({SectionName(file, at), file.U32(at + 16), file.U32(at + 20)});
    }
    return sections;
}

// Raw data of each section, clipped to the file; what lies behind the last
// of them is the overlay.
void ReportLayout(Reader& file, const std::vector<Section>& sections, Report& report) {
    uint64_t end = 0;
    for (const Section& s : sections) {
        if (s.rawSize == 0) continue;
        uint64_t start = s.rawOffset, stop = uint64_t(s.rawOffset) + s.rawSize;
        if (stop > file.Size()) {
            report.Problem("section " + s.name + " extends past the end of the file");
            stop = file.Size();
        }
        if (start < stop) report.regions.push_back({s.name, start, stop - start});
        end = std::max(end, stop);
    }
    if (end > 0 && file.Size() > end)
        report.Add("overlay: " + Plural(file.Size() - end, "byte") + " after the last section");
}

void ReportPackers(const std::vector<Section>& sections, Report& report) {
    std::vector<std::string> packers, names;
    for (const Section& s : sections) {
        const char* packer = PackerOf(s.name);
        if (!packer) continue;
        names.push_back(s.name);
        if (std::find(packers.begin(), packers.end(), packer) == packers.end())
            packers.push_back(packer);
    }
    if (packers.empty()) return;
    report.Add("packer hint: " + JoinLimited(packers, 40, ", ") + " (section names " +
               JoinLimited(names, 40, ", ") + ")");
}

bool HasClrHeader(Reader& file, uint64_t optional, bool plus, uint16_t optionalSize) {
    uint32_t countOffset = plus ? 108 : 92, directories = plus ? 112 : 96;
    if (optionalSize < countOffset + 4 || file.U32(optional + countOffset) <= CLR_DIRECTORY)
        return false;
    uint32_t entry = directories + CLR_DIRECTORY * 8;
    if (optionalSize < entry + 8) return false;
    return file.U32(optional + entry) != 0 && file.U32(optional + entry + 4) != 0;
}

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
    bool plus = magic == 0x20B;

    std::string kind = magic == 0x10B ? "PE32" : plus ? "PE32+" : "PE";
    std::string role = (characteristics & 0x2000) ? "DLL" : (characteristics & 0x0002) ? "EXE" : "object";
    std::string line = kind + " executable (" + role + ") for " + MachineName(machine);
    if (optionalSize >= 70 && file.Has(optional, 70))
        line += ", " + SubsystemName(file.U16(optional + 68)) + " subsystem";
    else
        report.Problem("optional header truncated");
    if (magic != 0x10B && !plus) report.Problem("unknown optional header magic " + Hex(magic));
    if (HasClrHeader(file, optional, plus, optionalSize)) line += ", .NET assembly";
    report.Add(line);
    report.Add(timestamp ? "linked: " + UtcTime(timestamp) : "linked: no timestamp");

    std::vector<Section> sections =
        ReadSections(file, optional + optionalSize, sectionCount, report);
    std::vector<std::string> names;
    for (const Section& s : sections) names.push_back(s.name);
    report.Add(names.empty() ? "sections: none" : "sections: " + JoinLimited(names, 90));
    ReportLayout(file, sections, report);
    ReportPackers(sections, report);
}

}  // namespace

bool IdentifyMz(Reader& file, Report& report) {
    if (!file.Matches(0, "MZ", 2)) return false;
    if (!file.Has(0, 64)) {
        report.Add("MS-DOS MZ executable");
        report.Problem("MZ header truncated");
        return true;
    }
    uint32_t header = file.U32(0x3C);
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
