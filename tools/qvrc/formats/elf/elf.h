// ELF objects and programs: the family's recognisers, each tried where
// core/recognisers.cpp lists it. Each returns false when the file is not of its
// format (it then adds nothing) and true when it identified the file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyElf(Reader& file, Report& report);

// An ELF file inside another file (formats/shared/embedded.h).
bool QuickElf(const uint8_t* mark, size_t available);
bool ProveElf(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc
