// MS-DOS programs that carry an archive behind their own image: the
// self-extractors of ZIP, ARJ, LHA and RAR.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// Names a plain DOS program (no new header) whose image is followed by an
// archive's first header; false, adding nothing, for any other.
bool IdentifyDosSelfExtractor(Reader& file, Report& report);

}  // namespace qvrc
