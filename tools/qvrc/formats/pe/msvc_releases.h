// What the product ids and build numbers of a Rich header stand for: the
// Microsoft tool that made each object, and the Visual Studio release it
// came with.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc {

enum class MsvcTool {
    Unknown,
    Imports,
    C,
    Cpp,
    Linker,
    Assembler,
    Resources,
    Library,
    Basic,
    Other
};

// The toolsets whose tools share one set of product ids (from Visual Studio
// 2015 on, one set serves every release).
enum class MsvcToolset {
    None,
    Vc5,
    Vc6,
    Sdk6,
    Vs2002,
    Vs2003,
    Vs2005,
    Vs2008,
    Vs2010,
    Msvc1610,
    Vs2012,
    Vs2013,
    Msvc1810,
    Vs2015Plus
};

struct MsvcProduct {
    MsvcTool tool = MsvcTool::Unknown;
    MsvcToolset toolset = MsvcToolset::None;
    std::string version;  // "19.29" for a compiler, "14.29" for the other tools; may be empty
    std::string release;  // "Visual Studio 2019 16.10"; may be empty
};

MsvcProduct DescribeMsvcProduct(uint16_t productId, uint16_t build);

// The tools whose version is the compiler's (C, C++, Visual Basic) rather
// than the other tools' own.
bool IsCompiler(MsvcTool tool);

// The minor version of the newest toolset the table knows (51 for 14.51).
// From 14.10 on, a toolset's compiler is 19.xx with the same minor.
int NewestToolsetMinor();

// A tool of a toolset newer than the table's (its minor version read from
// the linker's header): said by its numbers, never as a known release.
MsvcProduct DescribeNewerMsvcProduct(MsvcTool tool, int minor, uint16_t build);

}  // namespace qvrc
