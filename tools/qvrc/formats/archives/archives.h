// Archives, packages and compressors: the family's recognisers, each tried
// where core/recognisers.cpp lists it. Each returns false when the file is not
// of its format (it then adds nothing) and true when it identified the file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyArchive(Reader& file, Report& report);     // ZIP and the compressors
bool IdentifyAr(Reader& file, Report& report);          // ar archives
bool IdentifyCompressed(Reader& file, Report& report);  // Zstandard, LZ4
bool IdentifyTar(Reader& file, Report& report);
bool IdentifyLzma(Reader& file, Report& report);  // weak: no magic at all
bool IdentifyRpm(Reader& file, Report& report);
bool IdentifyArj(Reader& file, Report& report);  // two bytes of mark, a CRC-checked header
bool IdentifyCpio(Reader& file, Report& report);

// Packages, web archives and compressors of their own marks, and tar without one.
bool IdentifyCrx(Reader& file, Report& report);   // browser extensions: a ZIP behind a header
bool IdentifyLzip(Reader& file, Report& report);  // members counted by their trailers
bool IdentifyXar(Reader& file, Report& report);
bool IdentifyWarc(Reader& file, Report& report);  // web archives, uncompressed
bool IdentifyInstallShieldCab(Reader& file, Report& report);
bool IdentifyV7Tar(Reader& file, Report& report);  // weak: no magic, a checksummed header

// Proofs of the family's objects inside other files (formats/shared/embedded.h).
bool QuickZip(const uint8_t* mark, size_t available);
bool ProveZip(Reader& object, const ProofContext& context, ObjectProof& proof);
bool QuickGzip(const uint8_t* mark, size_t available);
bool ProveGzip(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveXz(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveZstd(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveSevenZip(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveCab(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveRar5(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveRar4(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveCpio(Reader& object, const ProofContext& context, ObjectProof& proof);  // SVR4
bool ProveTar(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc
