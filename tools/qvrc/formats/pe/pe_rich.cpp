// The Rich header: Microsoft's linker records, between the MS-DOS stub and
// the PE header, which tool (product id and build) made how many of the
// objects it linked, XOR-ed with a key that is also a checksum.
#include <algorithm>
#include <cstring>

#include "formats/pe/msvc_releases.h"
#include "formats/pe/pe_detections.h"

namespace qvrc {
namespace {

constexpr uint32_t RICH_MARK = 0x68636952;   // "Rich", stored as is
constexpr uint32_t DANS_MARK = 0x536E6144;   // "DanS", stored XOR-ed with the key
constexpr size_t RICH_SEARCH_LIMIT = 8192;   // the header lies in the MS-DOS stub
constexpr size_t DANS_PADDING = 3;           // zero words after "DanS"
constexpr size_t RICH_ENTRY_LIMIT = 256;
constexpr char ALTERED[] = "; Rich header altered";
constexpr size_t TOOLCHAIN_ROOM = 108;  // behind "built with: "
constexpr size_t ALTERED_ROOM = TOOLCHAIN_ROOM - (sizeof ALTERED - 1);

struct RichEntry {
    uint16_t productId, build;
    uint32_t count;
};

struct RichHeader {
    uint32_t key = 0, checksum = 0;
    std::vector<RichEntry> entries;
};

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

uint32_t RotateLeft(uint32_t value, uint32_t by) {
    by &= 31;
    return by ? (value << by) | (value >> (32 - by)) : value;
}

// The key is the sum of the stub's bytes (without e_lfanew) and of the
// entries, each rotated: a changed stub or entry list no longer matches.
uint32_t Checksum(const std::vector<uint8_t>& stub, size_t dans, const RichHeader& rich) {
    uint32_t sum = static_cast<uint32_t>(dans);
    for (size_t i = 0; i < dans; ++i) {
        if (i >= pe::DOS_NEW_HEADER_OFFSET && i < pe::DOS_NEW_HEADER_OFFSET + 4) continue;
        sum += RotateLeft(stub[i], static_cast<uint32_t>(i));
    }
    for (const RichEntry& e : rich.entries)
        sum += RotateLeft((uint32_t(e.productId) << 16) | e.build, e.count);
    return sum;
}

bool FindRich(const std::vector<uint8_t>& stub, RichHeader& rich, Report& report) {
    size_t mark = 0;
    for (size_t at = pe::DOS_HEADER_SIZE; at + 8 <= stub.size(); at += 4)
        if (Word(stub, at) == RICH_MARK) mark = at;
    if (mark == 0) return false;
    rich.key = Word(stub, mark + 4);
    size_t dans = mark;
    while (dans >= pe::DOS_HEADER_SIZE + 4 && (Word(stub, dans - 4) ^ rich.key) != DANS_MARK)
        dans -= 4;
    if (dans < pe::DOS_HEADER_SIZE + 4) {
        report.Problem("Rich header without its start marker");
        return false;
    }
    dans -= 4;
    size_t first = dans + 4 * (1 + DANS_PADDING);
    for (size_t at = first; at + 8 <= mark && rich.entries.size() < RICH_ENTRY_LIMIT; at += 8) {
        uint32_t id = Word(stub, at) ^ rich.key;
        rich.entries.push_back({static_cast<uint16_t>(id >> 16), static_cast<uint16_t>(id),
                                Word(stub, at + 4) ^ rich.key});
    }
    rich.checksum = Checksum(stub, dans, rich);
    return true;
}

struct Described {
    RichEntry entry;
    MsvcProduct product;
};

// The newest entry of the given tools: the toolset that built the program
// (older ones come with libraries linked in).
const Described* Newest(const std::vector<Described>& all, std::initializer_list<MsvcTool> tools) {
    const Described* newest = nullptr;
    for (const Described& d : all) {
        if (std::find(tools.begin(), tools.end(), d.product.tool) == tools.end()) continue;
        if (!newest || std::make_pair(d.entry.productId, d.entry.build) >
                           std::make_pair(newest->entry.productId, newest->entry.build))
            newest = &d;
    }
    return newest;
}

std::string Languages(const std::vector<Described>& all, const Described& compiler) {
    bool c = false, cpp = false, basic = false;
    for (const Described& d : all) {
        if (d.product.release != compiler.product.release) continue;
        c |= d.product.tool == MsvcTool::C;
        cpp |= d.product.tool == MsvcTool::Cpp;
        basic |= d.product.tool == MsvcTool::Basic;
    }
    std::string languages = c && cpp ? "C/C++" : cpp ? "C++" : c ? "C" : "";
    if (basic) languages += languages.empty() ? "Visual Basic" : ", Visual Basic";
    return languages;
}

std::string Version(const MsvcProduct& product) {
    return product.version.empty() ? "" : " " + product.version;
}

std::string CompilerPart(const std::vector<Described>& all, const Described& compiler) {
    std::string part = "MSVC" + Version(compiler.product) + " " + Languages(all, compiler);
    if (!compiler.product.release.empty()) part += " (" + compiler.product.release + ")";
    return part;
}

std::string LinkerPart(const Described& linker, const Described* compiler) {
    std::string part = "linker" + Version(linker.product);
    if (!linker.product.release.empty() && (!compiler || compiler->product.release != linker.product.release))
        part += " (" + linker.product.release + ")";
    return part;
}

// Compiler, assembler, resource converter and linker, in that order; the
// resource converter, then the assembler, give way when the line is full.
std::string ToolchainLine(const std::vector<Described>& all, size_t room) {
    const Described* compiler = Newest(all, {MsvcTool::C, MsvcTool::Cpp, MsvcTool::Basic});
    const Described* linker = Newest(all, {MsvcTool::Linker});
    const Described* masm = Newest(all, {MsvcTool::Assembler});
    const Described* rc = Newest(all, {MsvcTool::Resources});
    std::string line;
    for (int dropped = 0; dropped <= 2; ++dropped) {
        std::vector<std::string> parts;
        if (compiler) parts.push_back(CompilerPart(all, *compiler));
        if (masm && dropped < 2) parts.push_back("MASM" + Version(masm->product));
        if (rc && dropped < 1) parts.push_back("resources" + Version(rc->product));
        if (linker) parts.push_back(LinkerPart(*linker, compiler));
        if (parts.empty()) return "";
        line = (compiler ? "" : "Microsoft ") + JoinLimited(parts, room, ", ");
        if (line.find("...") == std::string::npos) return line;
    }
    return line;
}

}  // namespace

std::vector<uint8_t> Stub(Reader& file, const PeImage& image) {
    return file.Block(0, static_cast<size_t>(std::min<uint64_t>(image.newHeader, RICH_SEARCH_LIMIT)));
}

bool HasRichHeader(Reader& file, const PeImage& image) {
    Report quiet;
    RichHeader rich;
    return FindRich(Stub(file, image), rich, quiet);
}

void ReportRichHeader(Reader& file, const PeImage& image, Report& report) {
    RichHeader rich;
    if (!FindRich(Stub(file, image), rich, report)) return;
    std::vector<Described> all;
    for (const RichEntry& e : rich.entries) all.push_back({e, DescribeMsvcProduct(e.productId, e.build)});
    bool altered = rich.checksum != rich.key;
    std::string line = ToolchainLine(all, altered ? ALTERED_ROOM : TOOLCHAIN_ROOM);
    if (line.empty()) line = "Microsoft tools (" + Plural(rich.entries.size(), "Rich header entry") + ")";
    if (altered) {
        line += ALTERED;
        report.Problem("Rich header checksum " + Hex(rich.checksum) + " does not match its key " +
                       Hex(rich.key));
    }
    report.Add(LineKind::BuiltWith, line);
}

}  // namespace qvrc
