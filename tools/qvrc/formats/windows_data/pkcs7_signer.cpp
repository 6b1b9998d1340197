#include "formats/windows_data/pkcs7_signer.h"

#include "report/report.h"

namespace qvrc {
namespace {

const char OID_COMMON_NAME[] = "2.5.4.3";
constexpr size_t NAME_LIMIT = 32;

// The common name in a Name: a sequence of sets of type-and-value pairs.
std::string CommonName(Der name) {
    Der inner, set, pair, oid, value;
    uint8_t tag;
    if (!name.Take(DER_SEQUENCE, inner)) return "";
    while (inner.Take(DER_SET, set))
        while (set.Take(DER_SEQUENCE, pair))
            if (pair.Take(DER_OID, oid) && oid.OidText() == OID_COMMON_NAME &&
                pair.Next(tag, value))
                return Printable(std::string(value.Data(), value.Data() + value.Size()),
                                 NAME_LIMIT);
    return "";
}

// A certificate's serial number, and its issuer's and subject's whole Names.
bool ReadCertificate(Der element, Der& serial, Der& issuer, Der& subject) {
    Der certificate, tbs, inner;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, certificate) || !certificate.Take(DER_SEQUENCE, tbs))
        return false;
    if (tbs.Peek(tag) && tag == DER_CONTEXT_0) tbs.Skip();  // version
    return tbs.Take(DER_INTEGER, serial) && tbs.Skip() && tbs.Next(tag, inner, &issuer) &&
           tbs.Skip() && tbs.Next(tag, inner, &subject);
}

}  // namespace

SignerNames FindSigner(Der certificates, Der signers) {
    Der signer, sid, issuerInner, wantedIssuer, wantedSerial;
    uint8_t tag;
    if (!signers.Take(DER_SEQUENCE, signer) || !signer.Skip() || !signer.Take(DER_SEQUENCE, sid) ||
        !sid.Next(tag, issuerInner, &wantedIssuer) || !sid.Take(DER_INTEGER, wantedSerial))
        return {};
    Der element, inner;
    while (certificates.Next(tag, inner, &element)) {
        Der serial, issuer, subject;
        if (ReadCertificate(element, serial, issuer, subject) && serial.SameBytes(wantedSerial) &&
            issuer.SameBytes(wantedIssuer))
            return {CommonName(subject), CommonName(issuer)};
    }
    return {};
}

}  // namespace qvrc
