// Mach-O executables, thin and universal: what they are, the platform and
// versions they were built for, signature, UUID and the libraries they load.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/macho/macho.h"
#include "formats/macho/macho_layout.h"
#include "formats/macho/macho_packing.h"
#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"
#include "formats/shared/runtime_marks.h"
#include "read/byte_search.h"

namespace qvrc {
namespace {

// Reads Mach-O headers and load commands into a Facts, then words the report from it.
// IdentifyMachO sends a universal file to IdentifyUniversal, which gives each slice lying within
// the file one line through AddSlice; a thin file gets the full set of lines and the packing
// verdict. Both paths go through ReadThin, which settles byte order and width before ReadCommands
// hands each command to its reader. Offsets stored in a slice count from its start, so `base` is
// added to reach the file. Numbers missing from a name table are shown in hex, so an unknown value
// still says something.
template <typename Key>
std::string Lookup(const std::map<Key, const char*>& names, Key key, const char* what) {
    auto found = names.find(key);
    return found != names.end() ? found->second : std::string(what) + " " + Hex(key);
}

using namespace macho;

// The number is a processor family with ABI bits added, and it is looked up whole: 12 is ARM,
// while 12 with CPU_ARCH_ABI64 is ARM64. A family with an unlisted ABI bit therefore comes out in
// hex instead of under its 32-bit name.
std::string MachCpu(uint32_t cpu) {
    static const std::map<uint32_t, const char*> names = {
        {7, "i386"},
        {7 | CPU_ARCH_ABI64, "x86_64"},
        {12, "ARM"},
        {12 | CPU_ARCH_ABI64, "ARM64"},
        {18, "PowerPC"},
        {18 | CPU_ARCH_ABI64, "PowerPC64"},
        {12 | CPU_ARCH_ABI64_32, "ARM64_32"},
    };
    return Lookup(names, cpu, "cpu");
}

// A type missing from the table, such as 3, is given as "file type" and its number in hex.
// ReadThin stores the result, so an empty type in Facts means the header was cut short.
std::string MachFileType(uint32_t type) {
    static const std::map<uint32_t, const char*> names = {
        {1, "object"},
        {2, "executable"},
        {4, "core"},
        {5, "preload executable"},
        {6, "dynamic library"},
        {7, "dynamic linker"},
        {8, "bundle"},
        {9, "dynamic library stub"},
        {10, "debug symbols"},
        {11, "kernel extension"},
    };
    return Lookup(names, type, "file type");
}

constexpr uint32_t FAT_LIMIT = 30;  // more is not a universal binary but noise
// This and the next limits bound counts that the file itself claims, so a corrupt number cannot
// make the loops or the lists in Facts grow without end.
constexpr uint32_t COMMAND_LIMIT = 4096;
constexpr uint32_t TOOL_LIMIT = 8;
constexpr uint32_t LC_REQ_DYLD = 0x80000000;
constexpr uint32_t SECTION_LIMIT = 256;  // sections of one segment looked at
constexpr size_t NAME_LIMIT = 60;

// The offset already has the slice's base added, so it can be passed to the Reader as it is.
struct NamedSection {
    std::string segment, name;
    uint64_t offset, size;  // in the file
};

// Where a segment's bytes lie in the file and in memory.
struct MappedSegment {
    // The offset includes the slice's base. Using the size in the file, not the size in memory,
    // keeps addresses in zero-filled memory from being mapped to unrelated bytes.
    uint64_t address, offset, size;  // the size its file bytes have
};

// What one thin Mach-O file (or slice) holds.
struct Facts {
    uint32_t fileType = 0, cpuType = 0;
    std::string type, cpu;  // "executable", "ARM64"
    std::string platform;   // "macOS 11.0+ (SDK 12.0)"
    std::vector<std::string> tools, dylibs;
    // Only sections that IsMarkSection accepts and that have a file offset go here; sectionNames
    // takes the name of every section read.
    std::vector<NamedSection> sections;  // those languages leave their marks in
    std::vector<MappedSegment> segments;
    std::vector<std::string> sectionNames;
    std::string uuid, id;
    // `commands` turns true once one load command has been accepted. Until then a missing
    // signature proves nothing, and AddThinLines does not report "none".
    bool commands = false, signature = false;
    uint32_t signatureSize = 0;
    MachShape shape;  // for the packing verdict
};

// X.Y.Z in nibbles xxxx.yy.zz; the patch only when there is one.
std::string Version(uint32_t v) {
    // 0x000C0301 gives "12.3.1", and 0x000B0000 gives "11.0".
    std::string text = std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF);
    return (v & 0xFF) ? text + "." + std::to_string(v & 0xFF) : text;
}

std::string PlatformName(uint32_t platform) {
    static const std::map<uint32_t, const char*> names = {
        {1, "macOS"},
        {2, "iOS"},
        {3, "tvOS"},
        {4, "watchOS"},
        {5, "bridgeOS"},
        {6, "Mac Catalyst"},
        {7, "iOS simulator"},
        {8, "tvOS simulator"},
        {9, "watchOS simulator"},
        {10, "DriverKit"},
        {11, "visionOS"},
        {12, "visionOS simulator"},
    };
    return Lookup(names, platform, "platform");
}

std::string ToolName(uint32_t tool) {
    static const std::map<uint32_t, const char*> names = {
        {1, "clang"}, {2, "swift"}, {3, "ld"}, {4, "lld"}};
    return Lookup(names, tool, "tool");
}

// An SDK of zero counts as not recorded and is left out: "macOS", 0x000B0000 and 0 give "macOS
// 11.0+".
std::string Platform(const std::string& name, uint32_t minimum, uint32_t sdk) {
    return name + " " + Version(minimum) + "+" + (sdk ? " (SDK " + Version(sdk) + ")" : "");
}

// The name a dylib command holds at its own offset, within the command.
std::string DylibName(TextPolicy texts, Reader& file, uint64_t at, uint32_t size, bool big) {
    DylibCommand command;
    if (size < sizeof command || !file.Read(at, command)) return "";
    uint32_t name = command.name.Value(big);
    // The name's offset counts from the command's start. Below the struct's size it would point
    // into the fixed fields, and at `size` or beyond it would leave the command. Past this test,
    // size - name is at least 1 and cannot wrap.
    if (name < sizeof command || name >= size) return "";
    std::vector<uint8_t> bytes = file.Block(at + name, std::min<uint32_t>(size - name, 256));
    // A name that fills the command need not end in a NUL; the search then stops at the end of the
    // block.
    return Printable(texts, std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)),
                     NAME_LIMIT);
}

// This overwrites any platform already found, while ReadVersionMin keeps one that is there.
// Between them the build version wins, whichever command comes first.
void ReadBuildVersion(Reader& file, uint64_t at, uint32_t size, bool big, Facts& facts) {
    BuildVersionCommand command;
    if (size < sizeof command || !file.Read(at, command)) return;
    facts.platform = Platform(PlatformName(command.platform.Value(big)), command.minos.Value(big),
                              command.sdk.Value(big));
    // The count is the least of what the command claims, what fits behind its fixed part, and the
    // limit. With a fixed part of 24 bytes and 8 for each tool, a command of 40 bytes has room for
    // 2, even if it claims 5. The size test above keeps the subtraction from wrapping.
    uint32_t tools = std::min(
        {command.ntools.Value(big),
         (size - uint32_t(sizeof command)) / uint32_t(sizeof(BuildToolVersion)), TOOL_LIMIT});
    for (uint32_t i = 0; i < tools; ++i) {
        BuildToolVersion tool;
        if (!file.Read(at + sizeof command + i * sizeof tool, tool)) break;
        facts.tools.push_back(ToolName(tool.tool.Value(big)) + " " +
                              Version(tool.version.Value(big)));
    }
}

// These older commands have no platform field: the command's own number tells the platform, so
// `cmd` must arrive with LC_REQ_DYLD already cleared. Of several, the first one read sets the
// platform.
void ReadVersionMin(Reader& file, uint64_t at, uint32_t size, uint32_t cmd, bool big,
                    Facts& facts) {
    static const std::map<uint32_t, const char*> names = {{LC_VERSION_MIN_MACOSX, "macOS"},
                                                          {LC_VERSION_MIN_IPHONEOS, "iOS"},
                                                          {LC_VERSION_MIN_TVOS, "tvOS"},
                                                          {LC_VERSION_MIN_WATCHOS, "watchOS"}};
    VersionMinCommand command;
    if (size < sizeof command || !file.Read(at, command) || !facts.platform.empty()) return;
    auto name = names.find(cmd);
    if (name == names.end()) return;
    facts.platform = Platform(name->second, command.version.Value(big), command.sdk.Value(big));
}

// `at` is the command's place in the file, but the data offset it holds counts from the slice's
// start, hence `base`. A signature whose data lies outside the file still counts as present, with
// its claimed size, and the problem is reported beside it.
void ReadSignature(Reader& file, uint64_t base, uint64_t at, uint32_t size, bool big, Facts& facts,
                   Report& report) {
    LinkeditDataCommand command;
    if (size < sizeof command || !file.Read(at, command)) return;
    facts.signature = true;
    facts.signatureSize = command.datasize.Value(big);
    if (!file.Has(base + command.dataoff.Value(big), facts.signatureSize))
        report.Problem("code signature lies past the end of the file");
}

// The sections that compilers and language runtimes leave their marks in:
// Rust's source paths among __TEXT's constants, Go's build information and
// function table.
bool IsMarkSection(const std::string& segment, const std::string& name) {
    // __const and __cstring count only inside __TEXT, so a __const of __DATA is passed over. The
    // other names are accepted in any segment.
    return (segment == "__TEXT" && (name == "__const" || name == "__cstring")) ||
           name == "__rodata" || name == "__go_buildinfo" || name == "__gopclntab";
}

// One body serves both widths, as the 32-bit and 64-bit structs share their field names. Each
// segment is noted twice: in facts.segments for turning addresses into file offsets, and in
// facts.shape for the packing verdict.
template <typename Segment, typename Section>
void ReadSegment(Reader& file, uint64_t base, uint64_t at, uint32_t size, bool big, Facts& facts) {
    Segment segment;
    if (size < sizeof segment || !file.Read(at, segment)) return;
    facts.segments.push_back({segment.vmaddr.Value(big), base + segment.fileoff.Value(big),
                              segment.filesize.Value(big)});
    // The section headers follow the segment command inside the same load command, so the room
    // left there bounds the claimed count. The size test above keeps this subtraction from
    // wrapping.
    uint32_t room = (size - uint32_t(sizeof segment)) / uint32_t(sizeof(Section));
    uint32_t count = std::min({segment.nsects.Value(big), room, SECTION_LIMIT});
    // A name may fill all 16 bytes without a NUL, hence strnlen. The file offset goes in without
    // `base`, which changes nothing for ReportPacking: it is called only for a thin file, where
    // `base` is 0.
    facts.shape.segments.push_back({std::string(segment.segname, strnlen(segment.segname, 16)),
                                    segment.vmaddr.Value(big), segment.vmsize.Value(big),
                                    segment.fileoff.Value(big), segment.filesize.Value(big),
                                    segment.initprot.Value(big)});
    for (uint32_t i = 0; i < count; ++i) {
        Section section;
        if (!file.Read(at + sizeof segment + i * sizeof section, section)) break;
        std::string name(section.sectname, strnlen(section.sectname, 16));
        // The section's own segment name is used, not that of the enclosing command: in an object
        // file all sections sit in one unnamed segment.
        std::string segmentName(section.segname, strnlen(section.segname, 16));
        facts.shape.sections.push_back({section.addr.Value(big), section.size.Value(big)});
        facts.sectionNames.push_back(name);
        // An offset of 0 would point at the Mach-O header itself, so such a section is taken to
        // have no bytes in the file.
        if (IsMarkSection(segmentName, name) && section.offset.Value(big) != 0)
            facts.sections.push_back(
                {segmentName, name, base + section.offset.Value(big), section.size.Value(big)});
    }
}

// The libraries a program loads, weakly (it runs without them) or not.
void ReadDylib(TextPolicy texts, Reader& file, uint64_t at, uint32_t size, uint32_t cmd, bool big,
               Facts& facts) {
    std::string name = DylibName(texts, file, at, size, big);
    facts.dylibs.push_back(cmd == LC_LOAD_WEAK_DYLIB ? name + " (weak)" : name);
}

// ReadCommands has checked that `size` covers a command header and stays within the command area.
// Whether it covers the fuller struct of a given command is for that command's reader to test.
void ReadCommand(Reader& file, uint64_t base, uint64_t at, uint32_t cmd, uint32_t size, bool big,
                 Facts& facts, Report& report) {
    // The bit is cleared once here, so the labels below and the `cmd` passed on are compared
    // without it: 0x80000018 becomes 0x18.
    cmd &= ~LC_REQ_DYLD;  // the bit that says dyld must understand the command
    switch (cmd) {
        case LC_BUILD_VERSION:
            ReadBuildVersion(file, at, size, big, facts);
            break;
        case LC_VERSION_MIN_MACOSX:
        case LC_VERSION_MIN_IPHONEOS:
        case LC_VERSION_MIN_TVOS:
        case LC_VERSION_MIN_WATCHOS:
            ReadVersionMin(file, at, size, cmd, big, facts);
            break;
        case LC_CODE_SIGNATURE:
            ReadSignature(file, base, at, size, big, facts, report);
            break;
        case LC_UUID: {
            UuidCommand command;
            if (size >= sizeof command && file.Read(at, command))
                facts.uuid = UuidText(command.uuid, HexCase::Upper);
            break;
        }
        case LC_ID_DYLIB:
            facts.id = DylibName(report.texts, file, at, size, big);
            break;
        case LC_LOAD_DYLIB:
        case LC_LOAD_WEAK_DYLIB:
        // Re-exported, lazy and upward libraries are listed just like plain ones; ReadDylib marks
        // only weak ones.
        case LC_REEXPORT_DYLIB:
        case LC_LAZY_LOAD_DYLIB:
        case LC_LOAD_UPWARD_DYLIB:
            ReadDylib(report.texts, file, at, size, cmd, big, facts);
            break;
        case LC_SEGMENT:
            ReadSegment<SegmentCommand, Section32>(file, base, at, size, big, facts);
            break;
        case LC_SEGMENT_64:
            ReadSegment<SegmentCommand64, Section64>(file, base, at, size, big, facts);
            break;
        // Only the presence of the command counts here; its contents are not read.
        case LC_SYMTAB:
            facts.shape.symbolTable = true;
            break;
        // The layout of a thread's registers depends on the processor, so facts.cpuType must be
        // set before the commands are walked, as ReadThin does.
        case LC_MAIN:
        case LC_UNIXTHREAD:
            ReadEntry(file, at, size, cmd, facts.cpuType, big, facts.shape);
            break;
        default:
            break;
    }
}

// Walks the load commands; each step moves forward by at least a command
// header, and a command that claims more room than is left ends the walk.
void ReadCommands(Reader& file, uint64_t base, uint64_t start, const MachHeader& header, bool big,
                  Facts& facts, Report& report) {
    uint32_t count = header.ncmds.Value(big);
    uint64_t end = start + header.sizeofcmds.Value(big);
    // With commands from 32 on and 1000 bytes claimed, `end` is 1032; in a file of 600 bytes it
    // becomes 600, and the commands that are there are still read. ReadThin has checked that
    // `start` lies within the file, so `end` does not fall before it.
    if (!file.Has(start, end - start)) {
        report.Problem("load commands truncated");
        end = file.Size();
    }
    // An excessive count is reported and cut, not refused, so the first 4096 commands still tell
    // what they can.
    if (count > COMMAND_LIMIT) {
        report.Problem("load command count " + std::to_string(count) + " exceeds " +
                       std::to_string(COMMAND_LIMIT));
        count = COMMAND_LIMIT;
    }
    uint64_t at = start;
    for (uint32_t i = 0; i < count; ++i) {
        LoadCommand command;
        uint32_t size = 0;
        // When the read fails, `size` stays 0 and the next test ends the walk. The difference end
        // - at cannot wrap, because each accepted size fits into what was left.
        if (file.Read(at, command)) size = command.cmdsize.Value(big);
        if (size < sizeof command || size > end - at) {
            report.Problem("load command " + std::to_string(i) + " runs past the load commands");
            break;
        }
        facts.commands = true;
        ReadCommand(file, base, at, command.cmd.Value(big), size, big, facts, report);
        at += size;
    }
}

// False when `base` holds no thin Mach-O header.
bool ReadThin(Reader& file, uint64_t base, Facts& facts, int& bits, Report& report) {
    MachHeader header;
    size_t held = file.ReadZeroFilled(base, header);
    // The magic is read as big-endian whatever the file's order, so the value itself tells the
    // order. The bytes CF FA ED FE read as 0xCFFAEDFE, which is MH_CIGAM_64: a little-endian
    // 64-bit file.
    uint32_t magic = header.magic.Value(true);  // cut short, it matches none
    bool big = magic == MH_MAGIC || magic == MH_MAGIC_64;
    bool wide = magic == MH_MAGIC_64 || magic == MH_CIGAM_64;
    if (!big && !wide && magic != MH_CIGAM) return false;
    bits = wide ? 64 : 32;
    // The fields used here lie at the same places in both headers, so the 32-bit struct serves for
    // either. Only the start of the commands differs: 28 bytes in for 32-bit files, 32 for 64-bit
    // ones.
    uint64_t commands = base + (wide ? sizeof(MachHeader64) : sizeof header);
    if (held < sizeof header || !file.Has(base, commands - base)) {
        report.Problem("Mach-O header truncated");
        // The magic has matched, so this is a Mach-O file even when cut short. The type stays
        // empty and `commands` false, which keeps later lines from claiming more than was read.
        return true;
    }
    facts.fileType = header.filetype.Value(big);
    facts.type = MachFileType(facts.fileType);
    facts.cpuType = header.cputype.Value(big);
    facts.cpu = MachCpu(facts.cpuType);
    ReadCommands(file, base, commands, header, big, facts, report);
    return true;
}

std::string SignatureText(const Facts& facts) {
    return facts.signature
               ? "code signature, " + Plural(facts.signatureSize, "byte") + " (not verified)"
               : "none";
}

// A section that does not lie wholly within the file gives no bytes, even if its first `limit`
// bytes are there.
std::vector<uint8_t> SectionBytes(Reader& file, const NamedSection& section, size_t limit) {
    if (!file.Has(section.offset, section.size)) return {};
    return file.Block(section.offset, static_cast<size_t>(std::min<uint64_t>(section.size, limit)));
}

// Rust by its standard library's source paths among the read-only data.
std::string RustIn(Reader& file, const Facts& facts) {
    for (const NamedSection& section : facts.sections) {
        if (section.segment != "__TEXT") continue;
        std::string rust = RustMarker(SectionBytes(file, section, RUST_SEARCH));
        if (!rust.empty()) return rust;
    }
    return "";
}

// The program's bytes at a virtual address, through its segments.
AddressReader ImageReader(Reader& file, const Facts& facts) {
    // The function keeps references to `file` and `facts` and must not outlive them.
    return [&file, &facts](uint64_t address, size_t size) {
        // Comparing the distance from the segment's start avoids adding address and size, a sum
        // that could wrap. With a segment at 0x100000000 stored at 0x4000, the address 0x100000010
        // is read from 0x4010. An address in no segment gives no bytes.
        for (const MappedSegment& s : facts.segments)
            if (address >= s.address && address - s.address < s.size)
                return file.Block(s.offset + (address - s.address), size);
        return std::vector<uint8_t>();
    };
}

// Go by its build information; without it by its function table's header
// and the runtime's version string.
std::string GoIn(TextPolicy texts, Reader& file, const Facts& facts) {
    std::string info;
    std::vector<uint8_t> table, strings;
    for (const NamedSection& section : facts.sections) {
        if (section.name == "__go_buildinfo")
            info = GoBuildInfo(texts, SectionBytes(file, section, GO_SEARCH),
                               ImageReader(file, facts));
        if (section.name == "__gopclntab") table = SectionBytes(file, section, GO_TABLE_HEADER);
        // The strings of several __rodata sections share one limit. This test keeps the
        // subtraction below it from wrapping, and separator bytes count towards the limit too.
        if (section.name == "__rodata" && strings.size() < GO_STRINGS_SEARCH) {
            std::vector<uint8_t> bytes =
                SectionBytes(file, section, GO_STRINGS_SEARCH - strings.size());
            strings.push_back(0);  // no version string runs from one section into the next
            strings.insert(strings.end(), bytes.begin(), bytes.end());
        }
    }
    // A bare "Go" carries no version, so the function table gets a chance to say more. If it finds
    // nothing, `info` is returned as it stands, "Go" or empty.
    if (!info.empty() && info != "Go") return info;
    std::string found = table.empty() ? "" : GoFromTable(table, strings);
    return found.empty() ? info : found;
}

// The names of its sections, its libraries, its constants and its end,
// for the marks that runtimes and bundlers leave.
ProgramMarks MarksOf(Reader& file, const Facts& facts) {
    ProgramMarks marks;
    marks.names = facts.sectionNames;
    for (const std::string& dylib : facts.dylibs) marks.libraries.push_back(dylib);
    // A __const or __cstring found here comes from __TEXT, since IsMarkSection let no other into
    // facts.sections.
    for (const NamedSection& section : facts.sections)
        if (section.name == "__const" || section.name == "__cstring" || section.name == "__rodata")
            AddSectionData(marks.data, file, section.offset, section.size);
    uint64_t size = file.Size();
    // For a file shorter than RUNTIME_TAIL the subtraction would wrap, so the read starts at 0.
    std::vector<uint8_t> tail =
        file.Block(size > RUNTIME_TAIL ? size - RUNTIME_TAIL : 0, RUNTIME_TAIL);
    marks.tail = View(tail);
    return marks;
}

// Each find is put in front of the earlier ones, so the line reads Go, Rust, runtimes and then the
// build tools. The order of the three insertions decides this.
void AddThinLines(Reader& file, const Facts& facts, Report& report) {
    std::vector<std::string> builders = facts.tools;
    std::vector<std::string> runtimes = RuntimeMarks(report.texts, MarksOf(file, facts));
    builders.insert(builders.begin(), runtimes.begin(), runtimes.end());
    if (std::string rust = RustIn(file, facts); !rust.empty())
        builders.insert(builders.begin(), rust);
    if (std::string go = GoIn(report.texts, file, facts); !go.empty())
        builders.insert(builders.begin(), go);
    if (!builders.empty())
        report.Add(
            LineKind::BuiltWith,
            JoinLimited(report.texts, builders, ListRoom(report.texts, LineKind::BuiltWith), ", "));
    // Object files are left out, as they are normally not signed and "none" would tell nothing.
    if (facts.commands && facts.fileType != MH_OBJECT)
        report.Add(LineKind::Signature, SignatureText(facts));
    if (!facts.uuid.empty()) report.Add(LineKind::Uuid, facts.uuid);
    // A library's own name is enough for the line, even if it loads nothing. With both, the line
    // reads "dynamically as A, needs B".
    if (facts.dylibs.empty() && facts.id.empty()) return;
    std::string line = "dynamically" + (facts.id.empty() ? "" : " as " + facts.id);
    const std::string needs = ", needs ";
    if (!facts.dylibs.empty())
        line +=
            needs +
            JoinLimited(report.texts, facts.dylibs,
                        ListRoom(report.texts, LineKind::Linked, line.size() + needs.size()), ", ");
    report.Add(LineKind::Linked, line);
}

// One line for each slice: what it is, its platform and its signature.
void AddSlice(Reader& file, const std::string& cpu, uint64_t offset, Report& report) {
    // Each slice starts with fresh Facts, so nothing carries over from the one before. The cpu
    // shown is the one the universal header gives, not the slice's own.
    Facts facts;
    int bits = 0;
    if (!ReadThin(file, offset, facts, bits, report)) {
        report.Problem("architecture " + cpu + " holds no Mach-O header");
        return;
    }
    std::string line = "slice " + cpu + ": " + std::to_string(bits) + "-bit " + facts.type;
    if (!facts.platform.empty()) line += ", " + facts.platform;
    if (facts.fileType != MH_OBJECT) line += ", signature: " + SignatureText(facts);
    report.Add(LineKind::Detail, line);
}

// The slice's cpu, place and size, from either kind of entry.
bool ReadFatArch(Reader& file, uint64_t at, bool wide, uint32_t& cpu, uint64_t& offset,
                 uint64_t& size) {
    // The universal header and its entries are big-endian whatever order the slices use, so no
    // byte order is passed in. The outputs are written only when the entry could be read.
    FatArch narrow;
    FatArch64 arch;
    if (!wide) {
        if (!file.Read(at, narrow)) return false;
        cpu = narrow.cputype.Value(), offset = narrow.offset.Value(), size = narrow.size.Value();
        return true;
    }
    if (!file.Read(at, arch)) return false;
    cpu = arch.cputype.Value(), offset = arch.offset.Value(), size = arch.size.Value();
    return true;
}

bool IdentifyUniversal(Reader& file, const FatHeader& header, Report& report) {
    bool wide = header.magic.Value() == FAT_MAGIC_64;
    uint32_t count = header.nfat_arch.Value();
    // A Java class file begins with the same magic, followed by its version: for Java 8 those four
    // bytes read as 52, above the limit of 30.
    if (count == 0 || count > FAT_LIMIT) return false;  // e.g. a Java class file
    uint64_t entrySize = wide ? sizeof(FatArch64) : sizeof(FatArch);
    std::vector<std::string> cpus;
    // Slices are gathered first and described after the loop, so that their lines follow the
    // Format line.
    std::vector<std::pair<std::string, uint64_t>> slices;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t cpu = 0;
        uint64_t offset = 0, size = 0;
        if (!ReadFatArch(file, sizeof header + i * entrySize, wide, cpu, offset, size)) {
            report.Problem("universal header truncated: " + Plural(count, "architecture") +
                           " claimed, " + Plural(i, "entry") + " in the file");
            break;
        }
        cpus.push_back(MachCpu(cpu));
        // An architecture lying outside the file stays in the list of cpus but gets no slice line,
        // as there is nothing whole to read.
        if (!file.Has(offset, size))
            report.Problem("architecture " + cpus.back() + " lies past the end of the file");
        else
            slices.push_back({cpus.back(), offset});
    }
    // The count only when every architecture has its entry in the file.
    std::string counted = file.Holds(sizeof(FatHeader), count, entrySize)
                              ? " with " + Plural(count, "architecture")
                              : " with " + Plural(cpus.size(), "architecture") + " readable";
    report.Add(LineKind::Format,
               "Mach-O universal binary" + counted +
                   (cpus.empty() ? "" : ": " + JoinLimited(report.texts, cpus, 80, ", ")));
    for (const auto& [cpu, offset] : slices) AddSlice(file, cpu, offset, report);
    return true;
}

}  // namespace

// False is returned before anything has been reported, as the caller may then try other formats.
// ReadThin must fill `facts` before AddThinLines and ReportPacking use it.
bool IdentifyMachO(Reader& file, Report& report) {
    // Cut short and zero-filled, a header matches no magic (none ends in a
    // zero byte) and counts no slices (a count of 1 to 30 lies in its last).
    FatHeader fat;
    file.ReadZeroFilled(0, fat);
    uint32_t magic = fat.magic.Value();
    if (magic == FAT_MAGIC || magic == FAT_MAGIC_64) return IdentifyUniversal(file, fat, report);
    Facts facts;
    int bits = 0;
    if (!ReadThin(file, 0, facts, bits, report)) return false;
    std::string line = "Mach-O " + std::to_string(bits) + "-bit";
    // The type is empty when the header was cut short; the line then stops at "Mach-O 64-bit" or
    // "Mach-O 32-bit".
    if (!facts.type.empty()) line += " " + facts.type + ", " + facts.cpu;
    if (!facts.platform.empty()) line += ", " + facts.platform;
    report.Add(LineKind::Format, line);
    AddThinLines(file, facts, report);
    ReportPacking(file, facts.fileType, facts.shape, report);
    return true;
}

}  // namespace qvrc
