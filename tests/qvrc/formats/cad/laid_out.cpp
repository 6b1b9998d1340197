// CAD drawings that no tool here writes, laid out from their published
// formats with the tests' own constants; and real tools' files damaged.
#include "damage.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fixtures::cad {
namespace {

// A DWG file header from R13 on (the Open Design Alliance's description):
// the version's six letters, five zero bytes, the maintenance version, a
// byte, the preview image's address (le32), two bytes, the code page (le16,
// 30 is ANSI 1252).
Bytes Dwg(const std::string& version) {
    return Builder(1024)
        .Text(version)
        .Fill(0, 5)
        .U8(6)
        .U8(1)
        .U32(0x1C0)
        .U8(0x1F)
        .U8(0x08)
        .U16(30)
        .Done();
}

// A Shapefile's header: the file code (be32 9994) and five unused zero
// words (4 to 23), then the length; cut in its records, or an unused word
// set (a near miss).
const std::vector<Damage> DAMAGES = {
    {"cad/points.shp", "shp-cut-in-records", 150, 0, ""},
    {"cad/triangle.glb", "glb-cut", 600, 0, ""},
};

const std::vector<Damage> NEAR_MISSES = {
    {"cad/points.shp", "shp-unused-field", KEEP, 8, "\x01"},
    // The first chunk's type (at 16) made another than "JSON".
    {"cad/triangle.glb", "glb-chunk-not-json", KEEP, 16, "JSOX"},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"drawing-r2000.dwg", Dwg("AC1015")},
        {"drawing-r2018.dwg", Dwg("AC1032")},
        // The version's letters at the start of text: a near miss.
        {"dwg-text",
         Text("AC1015 is the version of the drawing format that AutoCAD 2000 wrote.\n")},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    for (Fixture& f : NearMisses(made, NEAR_MISSES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::cad
