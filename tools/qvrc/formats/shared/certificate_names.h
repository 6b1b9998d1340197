// Who an X.509 certificate names: where its serial number and its issuer's
// and subject's Names lie, and the common name a Name gives.
#pragma once

#include <string>

#include "fields/text_policy.h"
#include "formats/shared/der.h"

namespace qvrc {

struct CertificateIdentity {
    Der serial, issuer, subject;  // issuer and subject: whole Name elements
};

// `element`: a whole certificate; false when its leading fields do not parse.
bool ReadCertificateIdentity(Der element, CertificateIdentity& identity);
// The common name in a Name, printable and cut short; empty when it has none.
std::string CommonName(TextPolicy texts, Der name);

}  // namespace qvrc
