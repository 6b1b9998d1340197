// A file that is one DER object of the key and certificate formats: its
// outer element spans the file exactly and parses as one of the kinds.
#include "formats/crypto/der_objects.h"

#include <vector>

#include "formats/crypto/crypto.h"

namespace qvrc {
namespace {

constexpr size_t DER_READ_LIMIT = 1 << 20;  // key stores and certificates are small
constexpr uint64_t DER_SMALLEST = 16;

using Describer = std::string (*)(Der element, Report& report);

// The more structured kinds first: a certificate's parts would pass for less.
constexpr Describer DESCRIBERS[] = {
    DescribeCertificate, DescribeCertificateRequest, DescribePkcs7,         DescribePkcs12,
    DescribePkcs8,       DescribePublicKey,          DescribeRsaPrivateKey,
};

}  // namespace

std::string DescribeDerObject(const uint8_t* data, size_t size, Report& report) {
    for (Describer describe : DESCRIBERS) {
        Report lines(report.texts);
        std::string line = describe(Der(data, size), lines);
        if (line.empty()) continue;
        report.Append(lines);
        return line;
    }
    return "";
}

bool IdentifyDerObject(Reader& file, Report& report) {
    if (file.U8(0) != DER_SEQUENCE || file.Size() < DER_SMALLEST || file.Size() > DER_READ_LIMIT)
        return false;
    std::vector<uint8_t> bytes = file.Block(0, DER_READ_LIMIT);
    Der whole(bytes.data(), bytes.size()), inner;
    uint8_t tag;
    if (!whole.Next(tag, inner) || !whole.Empty()) return false;  // one element, the whole file
    Report found(report.texts);
    std::string line = DescribeDerObject(bytes.data(), bytes.size(), found);
    if (line.empty()) return false;
    report.Add(LineKind::Format, line + " (DER)");
    report.Append(found);
    return true;
}

}  // namespace qvrc
