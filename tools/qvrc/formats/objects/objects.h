// COFF objects: the family's recognisers, each tried where core/recognisers.cpp
// lists it. Each returns false when the file is not of its format (it then adds
// nothing) and true when it identified the file.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyAnonymousCoff(Reader& file, Report& report);  // big and short import objects
bool IdentifyCoffObject(Reader& file, Report& report);     // weak: a two-byte machine

}  // namespace qvrc
