/*
 * Compares the encoded issuer and serial number in the first signer info with those of each
 * certificate, and takes both common names from the first match.
 */
#include "formats/windows_data/pkcs7_signer.h"

#include "formats/shared/certificate_names.h"

namespace qvrc {

SignerNames FindSigner(TextPolicy texts, Der certificates, Der signers) {
    Der signer, sid, issuerInner, wantedIssuer, wantedSerial;
    uint8_t tag;
    // Skip passes over the version, which stands before the issuer and serial number.
    if (!signers.Take(DER_SEQUENCE, signer) || !signer.Skip() || !signer.Take(DER_SEQUENCE, sid) ||
        !sid.Next(tag, issuerInner, &wantedIssuer) || !sid.Take(DER_INTEGER, wantedSerial))
        return {};
    Der element, inner;
    while (certificates.Next(tag, inner, &element)) {
        CertificateIdentity c;
        if (ReadCertificateIdentity(element, c) && c.serial.SameBytes(wantedSerial) &&
            c.issuer.SameBytes(wantedIssuer))
            return {CommonName(texts, c.subject), CommonName(texts, c.issuer)};
    }
    return {};
}

}  // namespace qvrc
