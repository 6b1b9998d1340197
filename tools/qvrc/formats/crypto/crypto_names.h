// Names of the algorithms that keys, certificates and key stores name by
// object identifier, and the reading of DER's times and key sizes.
#pragma once

#include <cstdint>
#include <string>

#include "fields/text_policy.h"
#include "formats/shared/der.h"

namespace qvrc {

constexpr uint8_t DER_BIT_STRING = 0x03, DER_NULL = 0x05;

// "RSA", "SHA-256 with RSA", "AES-256-CBC" ...; the dotted OID when not listed.
std::string AlgorithmName(const std::string& oid);
// "2020-09-13 12:26:40 UTC" from a UTCTime or GeneralizedTime's contents;
// empty when its digits do not make a time.
std::string DerTime(uint8_t tag, const Der& contents);
// Significant bits of a positive INTEGER's contents.
uint32_t IntegerBits(const Der& integer);
// The common name in a Name, else its last attribute's value; up to `limit`.
std::string NameText(TextPolicy texts, Der name, size_t limit);

}  // namespace qvrc
