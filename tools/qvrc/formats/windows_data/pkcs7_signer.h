// Who signed PKCS#7 signed data: the common names of the signer's
// certificate and of its issuer, the certificate found by the issuer and
// serial number the first signer info gives.
#pragma once

#include <string>

#include "fields/text_policy.h"
#include "formats/shared/der.h"

namespace qvrc {

struct SignerNames {
    std::string signer, issuer;  // empty when not found
};

// `certificates`: the contents of SignedData's certificates; `signers`: the
// contents of its set of signer infos.
SignerNames FindSigner(TextPolicy texts, Der certificates, Der signers);

}  // namespace qvrc
