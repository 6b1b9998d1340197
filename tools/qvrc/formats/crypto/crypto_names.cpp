/*
 * Turns what a DER walk yields into report text and numbers: object identifiers into algorithm
 * names, time contents into UTC dates, integers into bit counts and a distinguished name into one
 * readable value. The functions share constant data only and can be called in any order. Failure
 * shows in the result: a time or name that cannot be read gives an empty string, an all-zero
 * integer gives 0, and an unlisted identifier is printed as itself.
 */
#include "formats/crypto/crypto_names.h"

#include <cstdio>

#include "fields/text.h"

namespace qvrc {
namespace {

struct Algorithm {
    const char* oid;
    const char* name;
};

// From the RFCs that define them (PKCS#1, #5, #7, #9, #12, X9.62, RFC 8410, NIST's arcs).
constexpr Algorithm ALGORITHMS[] = {
    {"1.2.840.113549.1.1.1", "RSA"},
    {"1.2.840.113549.1.1.5", "SHA-1 with RSA"},
    {"1.2.840.113549.1.1.10", "RSA-PSS"},
    {"1.2.840.113549.1.1.11", "SHA-256 with RSA"},
    {"1.2.840.113549.1.1.12", "SHA-384 with RSA"},
    {"1.2.840.113549.1.1.13", "SHA-512 with RSA"},
    {"1.2.840.113549.1.1.4", "MD5 with RSA"},
    {"1.2.840.10040.4.1", "DSA"},
    {"1.2.840.10045.2.1", "EC"},
    {"1.2.840.10045.4.3.2", "ECDSA with SHA-256"},
    {"1.2.840.10045.4.3.3", "ECDSA with SHA-384"},
    {"1.2.840.10045.4.3.4", "ECDSA with SHA-512"},
    {"1.2.840.10045.3.1.7", "P-256"},
    {"1.3.132.0.34", "P-384"},
    {"1.3.132.0.35", "P-521"},
    {"1.3.132.0.10", "secp256k1"},
    {"1.3.101.110", "X25519"},
    {"1.3.101.111", "X448"},
    {"1.3.101.112", "Ed25519"},
    {"1.3.101.113", "Ed448"},
    {"1.3.14.3.2.26", "SHA-1"},
    {"2.16.840.1.101.3.4.2.1", "SHA-256"},
    {"2.16.840.1.101.3.4.2.2", "SHA-384"},
    {"2.16.840.1.101.3.4.2.3", "SHA-512"},
    {"1.2.840.113549.2.5", "MD5"},
    {"1.2.840.113549.1.5.13", "PBES2"},
    {"1.2.840.113549.1.5.12", "PBKDF2"},
    {"1.2.840.113549.1.5.3", "PBE with MD5 and DES-CBC"},
    {"1.2.840.113549.1.12.1.3", "PBE with SHA-1 and 3DES"},
    {"1.2.840.113549.1.12.1.6", "PBE with SHA-1 and RC2-40"},
    {"1.3.6.1.4.1.11591.4.11", "scrypt"},
    {"2.16.840.1.101.3.4.1.2", "AES-128-CBC"},
    {"2.16.840.1.101.3.4.1.22", "AES-192-CBC"},
    {"2.16.840.1.101.3.4.1.42", "AES-256-CBC"},
    {"1.2.840.113549.3.7", "3DES-CBC"},
    {"1.2.840.113549.1.7.1", "data"},
    {"1.2.840.113549.1.7.2", "signed data"},
    {"1.2.840.113549.1.7.3", "enveloped data"},
    {"1.2.840.113549.1.7.6", "encrypted data"},
    {"1.2.840.113549.1.9.16.1.4", "time-stamp token info"},
};

constexpr char OID_COMMON_NAME[] = "2.5.4.3";

// Stops at the first byte that is not a digit, leaving value half built, so callers must drop it
// on false. The callers here pass two or four digits, which cannot overflow an int.
bool Digits(const uint8_t* text, size_t count, int& value) {
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string AlgorithmName(const std::string& oid) {
    // Whole strings are compared, so an identifier that begins another one (…1.1.1 and …1.1.11)
    // cannot match in its place, whatever the order of the table.
    for (const Algorithm& algorithm : ALGORITHMS)
        if (oid == algorithm.oid) return algorithm.name;
    return "OID " + oid;
}

// UTCTime "YYMMDDHHMMSSZ" (years 1950 to 2049) or GeneralizedTime "YYYYMMDDHHMMSSZ".
std::string DerTime(uint8_t tag, const Der& contents) {
    size_t yearDigits = tag == DER_UTC_TIME ? 2 : tag == DER_GENERALIZED_TIME ? 4 : 0;
    // The 11 is ten digits for month to second plus the Z, so the contents are 13 or 15 bytes.
    // This check must come before the fixed offsets below are read.
    if (!yearDigits || contents.Size() != yearDigits + 11) return "";
    const uint8_t* t = contents.Data();
    int year, month, day, hour, minute, second;
    if (!Digits(t, yearDigits, year) || !Digits(t + yearDigits, 2, month) ||
        !Digits(t + yearDigits + 2, 2, day) || !Digits(t + yearDigits + 4, 2, hour) ||
        !Digits(t + yearDigits + 6, 2, minute) || !Digits(t + yearDigits + 8, 2, second) ||
        t[yearDigits + 10] != 'Z')
        return "";
    // Two digits turn over at 50: 49 becomes 2049 and 50 becomes 1950.
    if (yearDigits == 2) year += year < 50 ? 2000 : 1900;
    // Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return "";
    char text[32];
    // Zero-padded fields from year down to second make text order the same as time order, which
    // DescribeCertificate relies on when it compares two results as strings.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", year, month, day, hour,
                  minute, second);
    return text;
}

uint32_t IntegerBits(const Der& integer) {
    const uint8_t* data = integer.Data();
    size_t size = integer.Size(), first = 0;
    while (first < size && data[first] == 0) ++first;
    if (first == size) return 0;
    // Whole bytes below the top one count eight bits each, and the loop adds the top byte's own. A
    // 257-byte integer 00 80 … gives first = 1, 255 * 8 = 2040, plus 8 for 0x80: 2048.
    uint32_t bits = static_cast<uint32_t>((size - first - 1) * 8);
    for (uint8_t top = data[first]; top; top >>= 1) ++bits;
    return bits;
}

std::string NameText(TextPolicy texts, Der name, size_t limit) {
    Der inner, set, pair, oid, value;
    uint8_t tag;
    std::string last;
    if (!name.Take(DER_SEQUENCE, inner)) return "";
    while (inner.Take(DER_SET, set)) {
        while (set.Take(DER_SEQUENCE, pair)) {
            // A pair without an identifier and a value is passed over, and the walk goes on with
            // the next.
            if (!pair.Take(DER_OID, oid) || !pair.Next(tag, value)) continue;
            std::string text =
                Printable(texts, std::string(value.Data(), value.Data() + value.Size()), limit);
            // A common name ends the search at once; other values are kept in last, each replacing
            // the one before.
            if (oid.OidText() == OID_COMMON_NAME) return text;
            last = text;
        }
    }
    return last;
}

}  // namespace qvrc
