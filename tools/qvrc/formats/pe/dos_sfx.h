// MS-DOS programs that carry an archive behind their own image: the
// self-extractors of ZIP, ARJ, LHA and RAR.
#pragma once

#include <cstdint>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// Names a plain DOS program (no new header) whose image, ending at
// `imageEnd` (0 for none), is followed by an archive's first header; false,
// adding nothing, for any other.
bool IdentifyDosSelfExtractor(Reader& file, uint64_t imageEnd, Report& report);

}  // namespace qvrc
