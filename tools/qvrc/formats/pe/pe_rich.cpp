// The Rich header: Microsoft's linker records, between the MS-DOS stub and
// the PE header, which tool (product id and build) made how many of the
// objects it linked, XOR-ed with a key that is also a checksum.
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "fields/text.h"
#include "formats/pe/msvc_releases.h"
#include "formats/pe/pe_detections.h"

namespace qvrc {
namespace {

constexpr uint32_t RICH_MARK = 0x68636952;  // "Rich", stored as is
constexpr uint32_t DANS_MARK = 0x536E6144;  // "DanS", stored XOR-ed with the key
constexpr size_t RICH_SEARCH_LIMIT = 8192;  // the header lies in the MS-DOS stub
constexpr size_t DANS_PADDING = 3;          // zero words after "DanS"
constexpr size_t RICH_ENTRY_LIMIT = 256;
constexpr char ALTERED[] = "; Rich header altered";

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
    constexpr size_t NEW_HEADER = offsetof(pe::DosHeader, newHeader);
    uint32_t sum = static_cast<uint32_t>(dans);
    for (size_t i = 0; i < dans; ++i) {
        if (i >= NEW_HEADER && i < NEW_HEADER + sizeof(pe::DosHeader::newHeader)) continue;
        sum += RotateLeft(stub[i], static_cast<uint32_t>(i));
    }
    for (const RichEntry& e : rich.entries)
        sum += RotateLeft((uint32_t(e.productId) << 16) | e.build, e.count);
    return sum;
}

bool FindRich(const std::vector<uint8_t>& stub, RichHeader& rich, Report& report) {
    size_t mark = 0;
    for (size_t at = sizeof(pe::DosHeader); at + 8 <= stub.size(); at += 4)
        if (Word(stub, at) == RICH_MARK) mark = at;
    if (mark == 0) return false;
    rich.key = Word(stub, mark + 4);
    size_t dans = mark;
    while (dans >= sizeof(pe::DosHeader) + 4 && (Word(stub, dans - 4) ^ rich.key) != DANS_MARK)
        dans -= 4;
    if (dans < sizeof(pe::DosHeader) + 4) {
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

bool Newer(const Described& a, const Described& b) {
    return std::make_pair(a.entry.productId, a.entry.build) >
           std::make_pair(b.entry.productId, b.entry.build);
}

// The newest entry whose product `wanted` takes (older ones come with
// libraries linked in).
template <typename Wanted>
const Described* Newest(const std::vector<Described>& all, Wanted wanted) {
    const Described* newest = nullptr;
    for (const Described& d : all)
        if (wanted(d.product) && (!newest || Newer(d, *newest))) newest = &d;
    return newest;
}

const Described* NewestOf(const std::vector<Described>& all, MsvcTool tool) {
    return Newest(all, [tool](const MsvcProduct& p) { return p.tool == tool; });
}

// The optional header carries the version of the linker that wrote it:
// the Rich header's entry for that version, if it has one.
const Described* HeaderLinker(const std::vector<Described>& all, const std::string& version) {
    return Newest(all, [&version](const MsvcProduct& p) {
        return p.tool == MsvcTool::Linker && p.version == version;
    });
}

// The objects one version of the compilers built, and the entry whose
// build names its release: the linker's own release where the version has
// objects of it (libraries come built by other releases), else its newest.
struct CompilerGroup {
    std::vector<const Described*> members;
    const Described* shown = nullptr;
    uint64_t objects = 0;
};

bool SameVersion(const MsvcProduct& a, const MsvcProduct& b) {
    return a.toolset == b.toolset && a.version == b.version;
}

const Described* ShownEntry(const CompilerGroup& g, const Described* linker) {
    const Described* shown = nullptr;
    for (const Described* d : g.members)
        if (linker && d->product.release == linker->product.release)
            return d;
        else if (!shown || Newer(*d, *shown))
            shown = d;
    return shown;
}

// Every version's compiler objects: the one of the linker's own release
// first (from Visual Studio 2015 on, every release shares one toolset),
// then the linker's toolset, then by the objects each built, the newest
// first among equals.
std::vector<CompilerGroup> CompilerGroups(const std::vector<Described>& all,
                                          const Described* linker) {
    std::vector<CompilerGroup> groups;
    for (const Described& d : all) {
        if (!IsCompiler(d.product.tool)) continue;
        auto same = [&](const CompilerGroup& g) {
            return SameVersion(g.members[0]->product, d.product);
        };
        auto group = std::find_if(groups.begin(), groups.end(), same);
        if (group == groups.end()) group = groups.insert(groups.end(), CompilerGroup{});
        group->members.push_back(&d);
        group->objects += d.entry.count;
    }
    for (CompilerGroup& g : groups) g.shown = ShownEntry(g, linker);
    MsvcToolset toolset = linker ? linker->product.toolset : MsvcToolset::None;
    auto key = [&](const CompilerGroup& g) {
        bool linkersRelease = linker && g.shown->product.release == linker->product.release;
        return std::make_tuple(linkersRelease, g.shown->product.toolset == toolset, g.objects,
                               g.shown->entry.productId, g.shown->entry.build);
    };
    std::stable_sort(
        groups.begin(), groups.end(),
        [&](const CompilerGroup& a, const CompilerGroup& b) { return key(a) > key(b); });
    return groups;
}

// The languages of the shown release's objects.
std::string Languages(const CompilerGroup& g) {
    bool c = false, cpp = false, basic = false;
    for (const Described* d : g.members) {
        if (d->product.release != g.shown->product.release) continue;
        c |= d->product.tool == MsvcTool::C;
        cpp |= d->product.tool == MsvcTool::Cpp;
        basic |= d->product.tool == MsvcTool::Basic;
    }
    std::string languages = c && cpp ? "C/C++" : cpp ? "C++" : c ? "C" : "";
    if (basic) languages += languages.empty() ? "Visual Basic" : ", Visual Basic";
    return languages;
}

std::string Version(const MsvcProduct& product) {
    return product.version.empty() ? "" : " " + product.version;
}

std::string CompilerPart(const CompilerGroup& g, bool withRelease) {
    const MsvcProduct& product = g.shown->product;
    std::string part = "MSVC" + Version(product) + " " + Languages(g);
    if (withRelease && !product.release.empty()) part += " (" + product.release + ")";
    return part;
}

std::string LinkerPart(const std::string& version, const Described* linker,
                       const CompilerGroup* compiler) {
    std::string part = "linker " + version;
    if (linker && !linker->product.release.empty() &&
        (!compiler || compiler->shown->product.release != linker->product.release))
        part += " (" + linker->product.release + ")";
    return part;
}

// Compiler, assembler, resource converter, linker, and the compilers of
// other releases; when the line is full, those others give way first, then
// the resource converter, then the assembler.
std::string ToolchainLine(TextPolicy texts, const std::vector<Described>& all, const PeImage& image,
                          size_t room) {
    std::string linkerVersion = image.LinkerVersion();
    const Described* linker = HeaderLinker(all, linkerVersion);
    std::vector<CompilerGroup> groups = CompilerGroups(all, linker);
    const CompilerGroup* compiler = groups.empty() ? nullptr : &groups[0];
    const Described* masm = NewestOf(all, MsvcTool::Assembler);
    const Described* rc = NewestOf(all, MsvcTool::Resources);
    std::vector<std::string> others;
    for (size_t i = 1; i < groups.size(); ++i) {
        std::string other = CompilerPart(groups[i], false);
        if (std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
    }
    if (!compiler && !linker && !masm && !rc) return "";
    std::string line;
    for (int dropped = 0; dropped <= 2; ++dropped) {
        std::vector<std::string> parts;
        if (compiler) parts.push_back(CompilerPart(*compiler, true));
        if (masm && dropped < 2) parts.push_back("MASM" + Version(masm->product));
        if (rc && dropped < 1) parts.push_back("resources" + Version(rc->product));
        parts.push_back(LinkerPart(linkerVersion, linker, compiler));
        line = (compiler ? "" : "Microsoft ") + JoinLimited(texts, parts, room, ", ");
        if (line.find("...") != std::string::npos) continue;
        for (size_t i = 0; i < others.size(); ++i) {
            std::string more = (i == 0 ? "; also " : ", ") + others[i];
            if (line.size() + more.size() > room) break;
            line += more;
        }
        return line;
    }
    return line;
}

// A linker of a toolset newer than the table's: the Rich header's newest
// linker entry, of a build the newest known row takes, is the header's
// linker, and the objects of its build are of its toolset.
void DescribeNewerToolset(const PeImage& image, std::vector<Described>& all) {
    constexpr uint8_t VS2015_LINKER_MAJOR = 14;
    int minor = image.linkerMinor;
    if (image.linkerMajor != VS2015_LINKER_MAJOR || minor <= NewestToolsetMinor()) return;
    const Described* linker = NewestOf(all, MsvcTool::Linker);
    if (!linker || linker->product.version != "14." + std::to_string(NewestToolsetMinor())) return;
    uint16_t build = linker->entry.build;
    for (Described& d : all)
        if (d.product.toolset == MsvcToolset::Vs2015Plus && d.entry.build == build)
            d.product = DescribeNewerMsvcProduct(d.product.tool, minor, build);
}

std::vector<uint8_t> Stub(Reader& file, const PeImage& image) {
    return file.Block(0,
                      static_cast<size_t>(std::min<uint64_t>(image.newHeader, RICH_SEARCH_LIMIT)));
}

}  // namespace

void ReadRichHeader(Reader& file, PeImage& image, Report& report) {
    image.rich.found = FindRich(Stub(file, image), image.rich, report);
}

void ReportRichHeader(Reader&, const PeImage& image, Report& report) {
    const RichHeader& rich = image.rich;
    if (!rich.found) return;
    std::vector<Described> all;
    for (const RichEntry& e : rich.entries)
        all.push_back({e, DescribeMsvcProduct(e.productId, e.build)});
    DescribeNewerToolset(image, all);
    bool altered = rich.checksum != rich.key;
    size_t room = MAX_LINE_LENGTH - LabelWidth(LineKind::BuiltWith);  // the rest of the line
    std::string line =
        ToolchainLine(report.texts, all, image, altered ? room - (sizeof ALTERED - 1) : room);
    if (line.empty())
        line = "Microsoft tools (" + Plural(rich.entries.size(), "Rich header entry") + ")";
    if (altered) {
        line += ALTERED;
        report.Problem("Rich header checksum " + Hex(rich.checksum) + " does not match its key " +
                       Hex(rich.key));
    }
    report.Add(LineKind::BuiltWith, line);
}

}  // namespace qvrc
