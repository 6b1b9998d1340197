// Hangul word processor documents of version 5, inside OLE compound files.
#pragma once

#include <string>

#include "formats/documents/compound_file.h"
#include "report/report.h"

namespace qvrc {

// "Hangul word processor document (HWP), version 5.0.5.0, compressed",
// with the title and author of its summary information; "" when the
// compound file holds no HWP header stream.
std::string HwpDocument(CompoundFile& compound, Report& report);

}  // namespace qvrc
