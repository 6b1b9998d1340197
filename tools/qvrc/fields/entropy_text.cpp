#include "fields/entropy_text.h"

#include <cmath>
#include <cstdio>

namespace qvrc {

std::string FormatBits(double bitsPerByte) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", bitsPerByte);
    return text;
}

const char* EntropyVerdict(double bitsPerByte) {
    double shown = std::round(bitsPerByte * 100) / 100;
    if (shown >= PACKED_FROM - 1e-9) return "packed or encrypted";
    if (shown >= COMPRESSED_FROM - 1e-9) return "compressed";
    return "not packed";
}

// High entropy in a format that compresses by nature is that format's
// doing, not a sign of tampering: said so, whatever the figure.
bool CompressedByNature(double bitsPerByte, const std::string& compressedAs) {
    return !compressedAs.empty() && std::string(EntropyVerdict(bitsPerByte)) != "not packed";
}

std::string EntropyVerdict(double bitsPerByte, const std::string& compressedAs) {
    if (!CompressedByNature(bitsPerByte, compressedAs)) return EntropyVerdict(bitsPerByte);
    return "compressed, as " + compressedAs + " is";
}

}  // namespace qvrc
