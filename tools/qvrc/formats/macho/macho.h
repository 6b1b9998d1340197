// Mach-O objects and programs: the family's recognisers, each tried where
// core/recognisers.cpp lists it. Each returns false when the file is not of its
// format (it then adds nothing) and true when it identified the file.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyMachO(Reader& file, Report& report);  // thin and universal

}  // namespace qvrc
