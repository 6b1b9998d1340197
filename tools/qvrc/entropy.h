// Shannon entropy of the whole file and of chosen regions, in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace qvrc {

constexpr size_t READ_BLOCK = 1 << 20;  // the file is read in blocks this large

// A part of the file whose entropy is measured on its own (PE sections).
struct Region {
    std::string name;
    uint64_t offset;
    uint64_t size;
};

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

}  // namespace qvrc
