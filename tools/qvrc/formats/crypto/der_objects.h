// What a DER object of the key and certificate formats is: X.509
// certificates and requests, public and private keys, PKCS#7, PKCS#8 and
// PKCS#12. Each Describe function returns the object's first line (empty
// when the bytes are not its kind) and adds the details and problems to
// the report only when it names the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/shared/der.h"
#include "report/report.h"

namespace qvrc {

constexpr size_t DER_NAME_LIMIT = 40;

// Any of the kinds below, the first that fits.
std::string DescribeDerObject(const uint8_t* data, size_t size, Report& report);

// Certificates and keys (der_keys.cpp).
std::string DescribeCertificate(Der element, Report& report);
std::string DescribeCertificateRequest(Der element, Report& report);
std::string DescribePublicKey(Der element, Report& report);      // SubjectPublicKeyInfo
std::string DescribeRsaPrivateKey(Der element, Report& report);  // PKCS#1
// "RSA 2048-bit", "EC P-256", "Ed25519" of a SubjectPublicKeyInfo.
std::string PublicKeyText(Der publicKeyInfo);
// "RSA 2048-bit" of an algorithm identifier and the private key it goes with.
std::string PrivateKeyText(Der algorithm, Der privateKey);
// `Subject "x" (issuer "y")` of a certificate; empty when it is not one.
std::string CertificateNames(TextPolicy texts, Der element);
// The subject's name of a certificate; empty when it is not one.
std::string CertificateSubject(TextPolicy texts, Der element);

// PKCS#7, PKCS#8 and PKCS#12 (pkcs.cpp).
std::string DescribePkcs7(Der element, Report& report);
std::string DescribePkcs8(Der element, Report& report);
std::string DescribePkcs12(Der element, Report& report);

}  // namespace qvrc
