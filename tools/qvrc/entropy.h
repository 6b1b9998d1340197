// Shannon entropy of the whole file and of chosen regions, in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "report.h"

namespace qvrc {

constexpr size_t READ_BLOCK = 1 << 20;  // the file is read in blocks this large

// Verdict thresholds, on the value as printed (two decimals).
constexpr double PACKED_FROM = 7.20;
constexpr double COMPRESSED_FROM = 6.80;

struct Histogram {
    uint64_t counts[256] = {};
    uint64_t total = 0;

    void Add(const uint8_t* bytes, size_t count);
    double BitsPerByte() const;  // 0 for no bytes
};

struct EntropyResult {
    Histogram whole;
    std::vector<Histogram> regions;  // one per region asked for
    bool complete = true;            // false when a read failed
};

// Reads the whole source once, in READ_BLOCK blocks; large sources on
// several threads at once, so `source` must allow concurrent reads.
EntropyResult MeasureEntropy(ByteSource& source, const std::vector<Region>& regions);

// "packed or encrypted", "compressed" or "not packed".
const char* EntropyVerdict(double bitsPerByte);
// Two decimals, as shown.
std::string FormatBits(double bitsPerByte);

}  // namespace qvrc
