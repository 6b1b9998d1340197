// The published meaning of Rich header product ids (the tool and the
// toolset it belongs to) and build numbers (the release), from Visual C++
// 5.0 to Visual Studio 2026. Data only.
#include "formats/pe/msvc_releases.h"

#include <iterator>

namespace qvrc {
namespace {

using Toolset = MsvcToolset;

// One span of builds of a toolset. The span runs from fromBuild up to the next row of the same
// toolset, and the last row of a toolset has no upper end. Several rows may carry the same version
// numbers: 19.28 stands for both 16.8 and 16.9, which the build alone tells apart.
struct Release {
    // Together with fromBuild this is the key FindRelease searches by. Every toolset but None has
    // a row that starts at build 0, so a lookup finds nothing just for None.
    Toolset toolset;
    uint16_t fromBuild;  // the release's first build; rows of a toolset by build
    // Given as the version of products that IsCompiler accepts; the others take the tools column.
    // Empty in the Sdk6 row, whose tools share no one version.
    const char* compiler;
    const char* tools;  // linker, assembler, resource compiler, librarian
    // Empty where the toolset has a version but no release to name, as for Msvc1610 and Msvc1810;
    // the product's release then stays empty too.
    const char* name;
};

// Two orders matter here. Within a toolset the rows must rise by build, since FindRelease keeps
// the last one that fits. The newest toolset must be the very last row, with its tools version
// written as two digits, a dot and two digits, since NewestToolsetMinor reads its minor version
// from there. A new release goes at the end, with its first build.
const Release RELEASES[] = {
    {Toolset::Vc5, 0, "11.00", "5.10", "Visual C++ 5.0"},
    {Toolset::Vc6, 0, "12.00", "6.00", "Visual C++ 6.0"},
    {Toolset::Sdk6, 0, "", "", ""},
    {Toolset::Vs2002, 0, "13.00", "7.00", "Visual Studio .NET 2002"},
    {Toolset::Vs2003, 0, "13.10", "7.10", "Visual Studio .NET 2003"},
    {Toolset::Vs2003, 6030, "13.10", "7.10", "Visual Studio .NET 2003 SP1"},
    {Toolset::Vs2005, 0, "14.00", "8.00", "Visual Studio 2005"},
    {Toolset::Vs2008, 0, "15.00", "9.00", "Visual Studio 2008"},
    {Toolset::Vs2008, 30729, "15.00", "9.00", "Visual Studio 2008 SP1"},
    {Toolset::Vs2010, 0, "16.00", "10.00", "Visual Studio 2010"},
    {Toolset::Vs2010, 40219, "16.00", "10.00", "Visual Studio 2010 SP1"},
    {Toolset::Msvc1610, 0, "16.10", "10.10", ""},
    {Toolset::Vs2012, 0, "17.00", "11.00", "Visual Studio 2012"},
    {Toolset::Vs2012, 51106, "17.00", "11.00", "Visual Studio 2012 Update 1"},
    {Toolset::Vs2012, 60315, "17.00", "11.00", "Visual Studio 2012 Update 2"},
    {Toolset::Vs2012, 60610, "17.00", "11.00", "Visual Studio 2012 Update 3"},
    {Toolset::Vs2012, 61030, "17.00", "11.00", "Visual Studio 2012 Update 4"},
    {Toolset::Vs2013, 0, "18.00", "12.00", "Visual Studio 2013"},
    {Toolset::Vs2013, 30501, "18.00", "12.00", "Visual Studio 2013 Update 2"},
    {Toolset::Vs2013, 30723, "18.00", "12.00", "Visual Studio 2013 Update 3"},
    {Toolset::Vs2013, 31101, "18.00", "12.00", "Visual Studio 2013 Update 4"},
    {Toolset::Vs2013, 40629, "18.00", "12.00", "Visual Studio 2013 Update 5"},
    {Toolset::Msvc1810, 0, "18.10", "12.10", ""},
    {Toolset::Vs2015Plus, 0, "19.00", "14.00", "Visual Studio 2015 preview"},
    {Toolset::Vs2015Plus, 23026, "19.00", "14.00", "Visual Studio 2015"},
    {Toolset::Vs2015Plus, 23506, "19.00", "14.00", "Visual Studio 2015 Update 1"},
    {Toolset::Vs2015Plus, 23918, "19.00", "14.00", "Visual Studio 2015 Update 2"},
    {Toolset::Vs2015Plus, 24210, "19.00", "14.00", "Visual Studio 2015 Update 3"},
    {Toolset::Vs2015Plus, 25017, "19.10", "14.10", "Visual Studio 2017 15.0"},
    {Toolset::Vs2015Plus, 25506, "19.11", "14.11", "Visual Studio 2017 15.3"},
    {Toolset::Vs2015Plus, 25830, "19.12", "14.12", "Visual Studio 2017 15.5"},
    {Toolset::Vs2015Plus, 26128, "19.13", "14.13", "Visual Studio 2017 15.6"},
    {Toolset::Vs2015Plus, 26428, "19.14", "14.14", "Visual Studio 2017 15.7"},
    {Toolset::Vs2015Plus, 26726, "19.15", "14.15", "Visual Studio 2017 15.8"},
    {Toolset::Vs2015Plus, 27023, "19.16", "14.16", "Visual Studio 2017 15.9"},
    {Toolset::Vs2015Plus, 27508, "19.20", "14.20", "Visual Studio 2019 16.0"},
    {Toolset::Vs2015Plus, 27702, "19.21", "14.21", "Visual Studio 2019 16.1"},
    {Toolset::Vs2015Plus, 27905, "19.22", "14.22", "Visual Studio 2019 16.2"},
    {Toolset::Vs2015Plus, 28105, "19.23", "14.23", "Visual Studio 2019 16.3"},
    {Toolset::Vs2015Plus, 28314, "19.24", "14.24", "Visual Studio 2019 16.4"},
    {Toolset::Vs2015Plus, 28610, "19.25", "14.25", "Visual Studio 2019 16.5"},
    {Toolset::Vs2015Plus, 28805, "19.26", "14.26", "Visual Studio 2019 16.6"},
    {Toolset::Vs2015Plus, 29110, "19.27", "14.27", "Visual Studio 2019 16.7"},
    {Toolset::Vs2015Plus, 29333, "19.28", "14.28", "Visual Studio 2019 16.8"},
    {Toolset::Vs2015Plus, 29910, "19.28", "14.28", "Visual Studio 2019 16.9"},
    {Toolset::Vs2015Plus, 30037, "19.29", "14.29", "Visual Studio 2019 16.10"},
    {Toolset::Vs2015Plus, 30133, "19.29", "14.29", "Visual Studio 2019 16.11"},
    {Toolset::Vs2015Plus, 30705, "19.30", "14.30", "Visual Studio 2022 17.0"},
    {Toolset::Vs2015Plus, 31104, "19.31", "14.31", "Visual Studio 2022 17.1"},
    {Toolset::Vs2015Plus, 31326, "19.32", "14.32", "Visual Studio 2022 17.2"},
    {Toolset::Vs2015Plus, 31629, "19.33", "14.33", "Visual Studio 2022 17.3"},
    {Toolset::Vs2015Plus, 31933, "19.34", "14.34", "Visual Studio 2022 17.4"},
    {Toolset::Vs2015Plus, 32215, "19.35", "14.35", "Visual Studio 2022 17.5"},
    {Toolset::Vs2015Plus, 32532, "19.36", "14.36", "Visual Studio 2022 17.6"},
    {Toolset::Vs2015Plus, 32822, "19.37", "14.37", "Visual Studio 2022 17.7"},
    {Toolset::Vs2015Plus, 33130, "19.38", "14.38", "Visual Studio 2022 17.8"},
    {Toolset::Vs2015Plus, 33519, "19.39", "14.39", "Visual Studio 2022 17.9"},
    {Toolset::Vs2015Plus, 33808, "19.40", "14.40", "Visual Studio 2022 17.10"},
    {Toolset::Vs2015Plus, 34120, "19.41", "14.41", "Visual Studio 2022 17.11"},
    {Toolset::Vs2015Plus, 34433, "19.42", "14.42", "Visual Studio 2022 17.12"},
    {Toolset::Vs2015Plus, 34808, "19.43", "14.43", "Visual Studio 2022 17.13"},
    {Toolset::Vs2015Plus, 35207, "19.44", "14.44", "Visual Studio 2022 17.14"},
    // Visual Studio 2026 ships its toolsets apart from the IDE's minor
    // versions. 14.50's first build (35717, 18.0's) is from its release
    // notes as remembered, not checked here: 17.14's servicing builds stay
    // below it (35721 is one of 14.50's, linked by its linker 14.50). 14.51
    // rests on build 36260 alone, seen with its linker 14.51 and compiler
    // 19.51; its first build is not known: the row starts at 36000, above
    // the 14.50 builds seen (357xx) and below 36260.
    {Toolset::Vs2015Plus, 35717, "19.50", "14.50", "Visual Studio 2026 18.0"},
    {Toolset::Vs2015Plus, 36000, "19.51", "14.51", "Visual Studio 2026"},
};

using T = MsvcTool;
using S = Toolset;

// What one product id stands for on its own, whatever the build. The build then picks the release
// within the toolset, and a version given here overrides the one of that release.
struct Product {
    uint16_t id;
    MsvcTool tool;
    Toolset toolset;
    const char* version;  // when the tool's own version differs from its toolset's
};

// Product ids up to Visual Studio 2008, one row each.
const Product PRODUCTS[] = {
    {0x01, T::Imports, S::None, nullptr},
    {0x02, T::Linker, S::Vc5, nullptr},
    {0x03, T::Other, S::Vc5, nullptr},
    {0x04, T::Linker, S::Vc6, nullptr},
    {0x05, T::Other, S::Vc6, nullptr},
    {0x06, T::Resources, S::Vc6, "5.00"},
    {0x07, T::Basic, S::Vc5, nullptr},
    {0x08, T::C, S::Vc5, nullptr},
    {0x09, T::Basic, S::Vc6, nullptr},
    {0x0A, T::C, S::Vc6, nullptr},
    {0x0B, T::Cpp, S::Vc6, nullptr},
    {0x0C, T::Other, S::Vc6, nullptr},
    {0x0D, T::Basic, S::Vc6, nullptr},
    {0x0E, T::Assembler, S::Vc6, "6.13"},
    {0x0F, T::Assembler, S::Vs2003, nullptr},
    {0x10, T::Linker, S::Vc5, "5.11"},
    {0x11, T::Other, S::Vc5, nullptr},
    {0x12, T::Assembler, S::Vc6, "6.14"},
    {0x13, T::Linker, S::Vc5, "5.12"},
    {0x14, T::Other, S::Vc5, nullptr},
    {0x15, T::C, S::Vc6, nullptr},
    {0x16, T::Cpp, S::Vc6, nullptr},
    {0x17, T::C, S::Vc6, nullptr},
    {0x18, T::Cpp, S::Vc6, nullptr},
    {0x19, T::Library, S::Vs2002, nullptr},
    {0x1A, T::Other, S::Vs2002, nullptr},
    {0x1B, T::Basic, S::Vs2002, nullptr},
    {0x1C, T::C, S::Vs2002, nullptr},
    {0x1D, T::Cpp, S::Vs2002, nullptr},
    {0x1E, T::Linker, S::Sdk6, "6.10"},
    {0x1F, T::Other, S::Sdk6, nullptr},
    {0x20, T::Linker, S::Sdk6, "6.01"},
    {0x21, T::Other, S::Sdk6, nullptr},
    {0x22, T::Basic, S::Vc6, nullptr},
    {0x23, T::C, S::Vc6, nullptr},
    {0x24, T::Cpp, S::Vc6, nullptr},
    {0x25, T::Linker, S::Sdk6, "6.20"},
    {0x26, T::Other, S::Sdk6, nullptr},
    {0x27, T::Other, S::Vs2002, nullptr},
    {0x28, T::Linker, S::Sdk6, "6.21"},
    {0x29, T::Other, S::Sdk6, nullptr},
    {0x2A, T::Assembler, S::Vc6, "6.15"},
    {0x2B, T::C, S::Vs2002, nullptr},
    {0x2C, T::Cpp, S::Vs2002, nullptr},
    {0x2D, T::Assembler, S::Sdk6, "6.20"},
    {0x2E, T::Other, S::Vs2002, nullptr},
    {0x2F, T::Basic, S::Vc6, nullptr},
    {0x30, T::C, S::Vc6, nullptr},
    {0x31, T::Cpp, S::Vc6, nullptr},
    {0x32, T::C, S::Vc6, nullptr},
    {0x33, T::Cpp, S::Vc6, nullptr},
    {0x34, T::C, S::Vc6, nullptr},
    {0x35, T::Cpp, S::Vc6, nullptr},
    {0x36, T::Library, S::Sdk6, "6.22"},
    {0x37, T::Other, S::Sdk6, nullptr},
    {0x38, T::Resources, S::Sdk6, "5.01"},
    {0x39, T::C, S::Vs2002, nullptr},
    {0x3A, T::Cpp, S::Vs2002, nullptr},
    {0x3B, T::Other, S::Vs2002, nullptr},
    {0x3C, T::Linker, S::Sdk6, "6.22"},
    {0x3D, T::Linker, S::Vs2002, nullptr},
    {0x3E, T::Library, S::Sdk6, "6.22"},
    {0x3F, T::Library, S::Vs2002, nullptr},
    {0x40, T::Assembler, S::Vs2002, nullptr},
    {0x41, T::C, S::Vs2002, nullptr},
    {0x42, T::Cpp, S::Vs2002, nullptr},
    {0x43, T::C, S::Vs2002, nullptr},
    {0x44, T::Cpp, S::Vs2002, nullptr},
    {0x45, T::Resources, S::Vs2002, nullptr},
    {0x46, T::Resources, S::Vs2003, nullptr},
    {0x47, T::Linker, S::Vs2003, nullptr},
    {0x48, T::Other, S::Vs2003, nullptr},
    {0x49, T::Library, S::Vs2003, nullptr},
    {0x4A, T::Library, S::Vs2003, nullptr},
    {0x4B, T::Assembler, S::Vs2003, nullptr},
    {0x4C, T::C, S::Vs2003, nullptr},
    {0x4D, T::Cpp, S::Vs2003, nullptr},
    {0x4E, T::C, S::Vs2003, nullptr},
    {0x4F, T::Cpp, S::Vs2003, nullptr},
    {0x50, T::C, S::Vs2003, nullptr},
    {0x51, T::Cpp, S::Vs2003, nullptr},
    {0x52, T::C, S::Vs2003, nullptr},
    {0x53, T::Cpp, S::Vs2003, nullptr},
    {0x54, T::C, S::Vs2003, nullptr},
    {0x55, T::Cpp, S::Vs2003, nullptr},
    {0x56, T::Linker, S::Sdk6, "6.24"},
    {0x57, T::Other, S::Sdk6, nullptr},
    {0x58, T::Library, S::Sdk6, "6.24"},
    {0x59, T::Library, S::Sdk6, "6.24"},
    {0x5A, T::Linker, S::Vs2003, nullptr},
    {0x5B, T::Other, S::Vs2003, nullptr},
    {0x5C, T::Library, S::Vs2003, nullptr},
    {0x5D, T::Library, S::Vs2003, nullptr},
    {0x5E, T::Resources, S::Vs2003, nullptr},
    {0x5F, T::C, S::Vs2003, nullptr},
    {0x60, T::Cpp, S::Vs2003, nullptr},
    {0x61, T::C, S::Vs2003, nullptr},
    {0x62, T::Cpp, S::Vs2003, nullptr},
    {0x63, T::C, S::Vs2003, nullptr},
    {0x64, T::Cpp, S::Vs2003, nullptr},
    {0x65, T::C, S::Vs2003, nullptr},
    {0x66, T::Cpp, S::Vs2003, nullptr},
    {0x67, T::C, S::Vs2003, nullptr},
    {0x68, T::Cpp, S::Vs2003, nullptr},
    {0x69, T::Other, S::Vs2003, nullptr},
    {0x6A, T::Other, S::Vs2003, nullptr},
    {0x6B, T::Other, S::Vs2003, nullptr},
    {0x6C, T::Other, S::Vs2003, nullptr},
    {0x6D, T::C, S::Vs2005, nullptr},
    {0x6E, T::Cpp, S::Vs2005, nullptr},
    {0x6F, T::C, S::Vs2005, nullptr},
    {0x70, T::Cpp, S::Vs2005, nullptr},
    {0x71, T::C, S::Vs2005, nullptr},
    {0x72, T::Cpp, S::Vs2005, nullptr},
    {0x73, T::C, S::Vs2005, nullptr},
    {0x74, T::Cpp, S::Vs2005, nullptr},
    {0x75, T::C, S::Vs2005, nullptr},
    {0x76, T::Cpp, S::Vs2005, nullptr},
    {0x77, T::Other, S::Vs2005, nullptr},
    {0x78, T::Linker, S::Vs2005, nullptr},
    {0x79, T::Other, S::Vs2005, nullptr},
    {0x7A, T::Library, S::Vs2005, nullptr},
    {0x7B, T::Library, S::Vs2005, nullptr},
    {0x7C, T::Resources, S::Vs2005, nullptr},
    {0x7D, T::Assembler, S::Vs2005, nullptr},
    {0x7E, T::Other, S::Vs2005, nullptr},
    {0x7F, T::Other, S::Vs2005, nullptr},
    {0x80, T::C, S::Vs2005, nullptr},
    {0x81, T::Cpp, S::Vs2005, nullptr},
    {0x82, T::Cpp, S::Vs2005, nullptr},
    {0x83, T::C, S::Vs2008, nullptr},
    {0x84, T::Cpp, S::Vs2008, nullptr},
    {0x85, T::C, S::Vs2008, nullptr},
    {0x86, T::Cpp, S::Vs2008, nullptr},
    {0x87, T::C, S::Vs2008, nullptr},
    {0x88, T::Cpp, S::Vs2008, nullptr},
    {0x89, T::C, S::Vs2008, nullptr},
    {0x8A, T::Cpp, S::Vs2008, nullptr},
    {0x8B, T::Cpp, S::Vs2008, nullptr},
    {0x8C, T::C, S::Vs2008, nullptr},
    {0x8D, T::Cpp, S::Vs2008, nullptr},
    {0x8E, T::C, S::Vs2008, nullptr},
    {0x8F, T::Cpp, S::Vs2008, nullptr},
    {0x90, T::Other, S::Vs2008, nullptr},
    {0x91, T::Linker, S::Vs2008, nullptr},
    {0x92, T::Library, S::Vs2008, nullptr},
    {0x93, T::Library, S::Vs2008, nullptr},
    {0x94, T::Resources, S::Vs2008, nullptr},
    {0x95, T::Assembler, S::Vs2008, nullptr},
    {0x96, T::Other, S::Vs2008, nullptr},
    {0x97, T::Resources, S::None, nullptr},
};

// From Visual Studio 2010 on, each toolset's ids form one block in the same
// order: its tools, then its compilers (C, C++ and their code-generation
// variants), with eleven Phoenix compiler ids between them in 2010.
const MsvcTool BLOCK_TOOLS[] = {T::Other,   T::Other,  T::Resources, T::Library,
                                T::Library, T::Linker, T::Assembler};
// The order is the lookup: an id's distance from the start of the compilers is the index here. C
// and C++ do not simply alternate, as two C++ entries stand together at indices 5 and 6. A change
// in length moves the end of each block, which FindInBlocks computes from it.
const MsvcTool BLOCK_COMPILERS[] = {T::C,   T::Cpp, T::C,   T::Cpp, T::C,  T::Cpp,
                                    T::Cpp, T::C,   T::Cpp, T::C,   T::Cpp};

// A run of consecutive ids laid out as BLOCK_TOOLS and then BLOCK_COMPILERS. Its length is not
// stored but follows from those two arrays and the phoenix flag, which adds a second set of
// compilers.
struct Block {
    uint16_t firstId;
    Toolset toolset;
    bool phoenix;
};

// The blocks touch without overlapping: the one with Phoenix ids has 7 + 22 = 29 ids, 0x98 to
// 0xB4, and the others have 7 + 11 = 18, so that 0xB5 + 18 = 0xC7 starts the next. The last block
// ends at 0x10E. Ids below 0x98 belong to PRODUCTS.
const Block BLOCKS[] = {
    {0x98, S::Vs2010, true},  {0xB5, S::Msvc1610, false}, {0xC7, S::Vs2012, false},
    {0xD9, S::Vs2013, false}, {0xEB, S::Msvc1810, false}, {0xFD, S::Vs2015Plus, false},
};

// Works out the tool and toolset of an id from its place in a block. Both outputs are written just
// when a block holds the id; on false they keep the caller's values.
bool FindInBlocks(uint16_t id, MsvcTool& tool, Toolset& toolset) {
    constexpr size_t tools = std::size(BLOCK_TOOLS), compilers = std::size(BLOCK_COMPILERS);
    for (const Block& block : BLOCKS) {
        // 29 ids with the Phoenix compilers, 18 without.
        size_t length = tools + compilers * (block.phoenix ? 2 : 1);
        // The end is exclusive. This test also keeps the subtraction below from going negative
        // before it becomes a size_t.
        if (id < block.firstId || id >= block.firstId + length) continue;
        size_t at = id - block.firstId;
        // The first seven places are tools, the rest compilers. Id 0x102 is 5 places into the
        // block at 0xFD, the linker; 0x104 is 7 places in, so compiler 0, C. The remainder folds
        // the second set of 2010 onto the first: 0xAA is 18 places in, and (18 - 7) % 11 = 0 is C
        // again.
        tool = at < tools ? BLOCK_TOOLS[at] : BLOCK_COMPILERS[(at - tools) % compilers];
        toolset = block.toolset;
        return true;
    }
    return false;
}

// Finds the release a build belongs to: the last row of the toolset that does not start after it.
// For Vs2015Plus, build 30140 passes 30037 and 30133 but not 30705, so it is Visual Studio 2019
// 16.11. A build beyond the last row still gets that row, however new it is. The pointer is into
// the static table; null means the toolset has no row.
const Release* FindRelease(Toolset toolset, uint16_t build) {
    const Release* found = nullptr;
    // The scan goes on after a match, because a later row of the same toolset with a higher first
    // build is the closer one.
    for (const Release& r : RELEASES)
        if (r.toolset == toolset && r.fromBuild <= build) found = &r;
    return found;
}

}  // namespace

// Decides between the two version columns of a release, and between the 19 and 14 prefixes of a
// newer toolset.
bool IsCompiler(MsvcTool tool) { return tool == T::C || tool == T::Cpp || tool == T::Basic; }

// Taken from the table, so that adding a release at its end is enough to move the limit.
int NewestToolsetMinor() {
    const char* tools = std::end(RELEASES)[-1].tools;  // "14.51"
    // Characters 3 and 4 are the two digits behind the dot: '5' and '1' give 5 * 10 + 1 = 51. A
    // shorter string in the last row would be read past its end.
    return (tools[3] - '0') * 10 + (tools[4] - '0');
}

// Looks nothing up in RELEASES, where a build newer than the table would be given the last row's
// name. With minor version 52, a C compiler becomes 19.52 and a linker 14.52. The release text
// holds the build number instead of a name.
MsvcProduct DescribeNewerMsvcProduct(MsvcTool tool, int minor, uint16_t build) {
    // Minor versions are written with two digits, so 5 becomes "05".
    std::string two = (minor < 10 ? "0" : "") + std::to_string(minor);
    // The toolset is Vs2015Plus because newer tools are taken to share its product ids.
    return {tool, S::Vs2015Plus, (IsCompiler(tool) ? "19." : "14.") + two,
            "build " + std::to_string(build) + ", newer than the releases known"};
}

// Looks the id up in PRODUCTS, then in the blocks, and lets the build choose the release. Id 0x104
// with build 30140 gives C, "19.29" and "Visual Studio 2019 16.11"; id 0x102 with the same build
// gives the linker and "14.29".
MsvcProduct DescribeMsvcProduct(uint16_t productId, uint16_t build) {
    MsvcTool tool = T::Unknown;
    Toolset toolset = S::None;
    const char* version = nullptr;
    // A flag of its own is needed, because a row that was found may still have toolset None and no
    // version, as 0x01 and 0x97 do.
    bool known = false;
    for (const Product& p : PRODUCTS)
        if (p.id == productId)
            tool = p.tool, toolset = p.toolset, version = p.version, known = true;
    // An id in neither table gives the default product: tool Unknown, toolset None and two empty
    // strings.
    if (!known && !FindInBlocks(productId, tool, toolset)) return {};
    MsvcProduct product{tool, toolset, "", ""};
    // Null for toolset None, so that imports, for one, keep their tool but have an empty version
    // and release.
    const Release* release = FindRelease(toolset, build);
    if (release) {
        product.version = IsCompiler(tool) ? release->compiler : release->tools;
        product.release = release->name;
    }
    // Comes after the release's version so as to replace it, while the release name stays: id 0x06
    // is version 5.00 of Visual C++ 6.0, not 6.00. For Sdk6, whose row is empty, this is the sole
    // source of a version.
    if (version) product.version = version;
    return product;
}

}  // namespace qvrc
