// Keys, certificates and signed data: the family's recognisers, each tried
// where core/recognisers.cpp lists it. Each returns false when the file is not
// of its format (it then adds nothing) and true when it identified the file.
#pragma once

#include <string>

#include "formats/shared/embedded.h"
#include "formats/shared/text_sample.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyDerObject(Reader& file, Report& report);  // X.509, PKCS#7, PKCS#8, PKCS#12
bool IdentifyOpenPgp(Reader& file, Report& report);    // weak: packets walked to the end
// The namer of PEM text (formats/shared/text_sample.h): the blocks by their
// labels, and what the first holds ("PEM block "CERTIFICATE": X.509
// certificate, ..."); counted only when the sample is the whole text.
std::string PemTextName(const TextSample& sample, Report& report, TextName& found);

// Certificates and signed data inside another file (formats/shared/embedded.h).
bool ProveCertificate(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProvePkcs7(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc
