// What the product ids and build numbers of a Rich header stand for: the
// Microsoft tool that made each object, and the Visual Studio release it
// came with.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc {

enum class MsvcTool { Unknown, Imports, C, Cpp, Linker, Assembler, Resources, Library, Basic, Other };

struct MsvcProduct {
    MsvcTool tool = MsvcTool::Unknown;
    std::string version;  // "19.29" for a compiler, "14.29" for the other tools; may be empty
    std::string release;  // "Visual Studio 2019 16.10"; may be empty
};

MsvcProduct DescribeMsvcProduct(uint16_t productId, uint16_t build);

}  // namespace qvrc
