// COFF objects: a weak mark alone, and real tools' objects damaged.
#include "damage.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fixtures::objects {
namespace {

const std::vector<Damage> DAMAGES = {
    {"objects/coff-i386.obj", "coff-cut-in-sections", 20 + 40 + 20, 0, ""},
    {"objects/coff-i386.obj", "coff-huge-symbols", KEEP, 12, std::string("\xFF\xFF\xFF\x0F", 4)},
    {"objects/coff-i386.obj", "coff-huge-sections", KEEP, 2, std::string("\xFF\x7F", 2)},
    {"objects/import-object.obj", "import-object-cut", 24, 0, ""},
    {"objects/coff-bigobj.obj", "bigobj-huge-sections", KEEP, 44,
     std::string("\xFF\xFF\xFF\x7F", 4)},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        // Weak signatures alone, with nothing around them that makes sense.
        {"weak-coff-machine", Builder(64).At(0).U16(0x14C).U16(1).Done()},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::objects
