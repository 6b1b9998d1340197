// CAD drawings, GIS data and 3D models: the family's recognisers, each tried
// where core/recognisers.cpp lists it. Each returns false when the file is not
// of its format (it then adds nothing) and true when it identified the file.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyDwg(Reader& file, Report& report);        // AutoCAD R13 and later
bool IdentifyShapefile(Reader& file, Report& report);  // .shp and its index .shx
bool IdentifyGlb(Reader& file, Report& report);        // glTF binary

}  // namespace qvrc
