// Firmware images and what boot loaders load: U-Boot images, device trees,
// UEFI firmware volumes, Linux kernels for x86: the family's recognisers,
// each tried where core/recognisers.cpp lists it, and the proofs of such
// objects inside other files. A recogniser returns false when the file is
// not of its format (it then adds nothing) and true when it identified the
// file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyUImage(Reader& file, Report& report);
bool IdentifyDeviceTree(Reader& file, Report& report);
bool IdentifyFirmwareVolume(Reader& file, Report& report);
bool IdentifyBzImage(Reader& file, Report& report);

// The same formats inside another file (formats/shared/embedded.h).
bool ProveUImage(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveDeviceTree(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveFirmwareVolume(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveBzImage(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc
