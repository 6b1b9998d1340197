/*
 * Walks a certificate's DER fields in order to find its serial number, issuer and subject, and
 * picks the common name out of a Name. The issuer and subject are kept as whole elements because
 * CommonName takes the outer sequence itself.
 */
#include "formats/shared/certificate_names.h"

#include "fields/text.h"

namespace qvrc {
namespace {

const char OID_COMMON_NAME[] = "2.5.4.3";
constexpr size_t NAME_LIMIT = 32;

}  // namespace

bool ReadCertificateIdentity(Der element, CertificateIdentity& identity) {
    Der certificate, tbs, inner;
    uint8_t tag;
    if (!element.Take(DER_SEQUENCE, certificate) || !certificate.Take(DER_SEQUENCE, tbs))
        return false;
    if (tbs.Peek(tag) && tag == DER_CONTEXT_0) tbs.Skip();  // version
    // Fields are found by position: the first Skip passes the signature algorithm, the second the
    // validity period.
    return tbs.Take(DER_INTEGER, identity.serial) && tbs.Skip() &&
           tbs.Next(tag, inner, &identity.issuer) && tbs.Skip() &&
           tbs.Next(tag, inner, &identity.subject);
}

// A Name is a sequence of sets of type-and-value pairs.
std::string CommonName(TextPolicy texts, Der name) {
    Der inner, set, pair, oid, value;
    uint8_t tag;
    if (!name.Take(DER_SEQUENCE, inner)) return "";
    while (inner.Take(DER_SET, set))
        while (set.Take(DER_SEQUENCE, pair))
            if (pair.Take(DER_OID, oid) && oid.OidText() == OID_COMMON_NAME &&
                pair.Next(tag, value))
                return Printable(texts, std::string(value.Data(), value.Data() + value.Size()),
                                 NAME_LIMIT);
    // Malformed sets or pairs also end here, since a failed Take just ends its loop.
    return "";
}

}  // namespace qvrc
