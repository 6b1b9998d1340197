// What a file is: the recognisers in order; a file none of them knows is
// unknown data.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

void Identify(Reader& file, Report& report);

}  // namespace qvrc
