// The CAD and GIS family on Shapefiles and a glTF binary model that real
// tools made at build time, on DWG headers laid out from the published
// format, and on damaged copies and near misses.
#include <gtest/gtest.h>

#include <string>

#include "expect_lines.h"

namespace {

TEST(CadTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"cad/points.shp", "ESRI Shapefile (.shp), 3 records of points",
         "bounds x 4 to 5, y 52 to 53"},
        {"cad/points.shx", "ESRI Shapefile index (.shx), 3 records of points",
         "bounds x 4 to 5, y 52 to 53"},
        {"cad/lines.shp", "ESRI Shapefile (.shp), 2 records of polylines",
         "bounds x 0 to 6, y 0 to 7"},
        {"cad/lines.shx", "ESRI Shapefile index (.shx), 2 records of polylines", ""},
        {"cad/triangle.glb",
         "glTF binary model (GLB), version 2, JSON of 1016 bytes, 84 bytes of binary data",
         "generator: Open Asset Import Library (assimp v"},
    });
}

TEST(CadTest, NamesLaidOutDrawingsAndNotTextThatStartsLikeThem) {
    expect::ExpectWholeOutputs(
        {
            {"cad/drawing-r2000.dwg",
             "AutoCAD drawing (DWG), AutoCAD 2000 format (AC1015)\r\n"
             "maintenance version 6, code page 30 (ANSI 1252)\r\n"},
            {"cad/drawing-r2018.dwg",
             "AutoCAD drawing (DWG), AutoCAD 2018 format (AC1032)\r\n"
             "maintenance version 6, code page 30 (ANSI 1252)\r\n"},
            {"cad/dwg-text", "ASCII text\r\n"},
        },
        true);
}

// Cut files say what they lost; a header that breaks its own rules (an
// unused word set, a first chunk that is not the JSON) is no such file.
TEST(CadTest, DamagedFilesSayWhatIsWrong) {
    expect::ExpectWholeOutputs(
        {
            {"cad/damaged-shp-cut-in-records",
             "ESRI Shapefile (.shp), 1 record of points\r\n"
             "bounds x 4 to 5, y 52 to 53\r\n"
             "problem: Shapefile record 2 at offset 128 runs past the end of the file\r\n"
             "problem: Shapefile header states 184 bytes, the file holds 150 bytes\r\n"},
            {"cad/shp-unused-field", "unknown binary data, 184 bytes\r\n"},
            {"cad/glb-chunk-not-json", "unknown binary data, 1128 bytes\r\n"},
        },
        true);
    expect::ExpectLines(LaidOut("cad/damaged-glb-cut"),
                        {"glTF binary model (GLB), version 2, JSON of 1016 bytes",
                         "problem: glTF header states 1128 bytes, the file holds 600 bytes"});
}

}  // namespace
