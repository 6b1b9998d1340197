// An entropy figure in words: its two decimals and its verdict, the same
// in the printed lines, the JSON and the rules' packing verdict.
#pragma once

#include <string>

namespace qvrc {

// Verdict thresholds, on the value as printed (two decimals).
constexpr double PACKED_FROM = 7.20;
constexpr double COMPRESSED_FROM = 6.80;

// "packed or encrypted", "compressed" or "not packed".
const char* EntropyVerdict(double bitsPerByte);
// Whether the verdict is the file's format's doing: a format that
// compresses by nature (`compressedAs`, such as "JPEG data") at 6.80 or more.
bool CompressedByNature(double bitsPerByte, const std::string& compressedAs);
// The verdict in the file's context: "compressed, as JPEG data is" when
// compressed by nature, the plain verdict otherwise.
std::string EntropyVerdict(double bitsPerByte, const std::string& compressedAs);
// Two decimals, as shown.
std::string FormatBits(double bitsPerByte);

}  // namespace qvrc
