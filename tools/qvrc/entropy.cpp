#include "entropy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace qvrc {

// Four tables break the dependency between neighbouring equal bytes; one
// load feeds four counts. The tables are 32-bit: `count` stays far below.
void Histogram::Add(const uint8_t* bytes, size_t count) {
    uint32_t tables[4][256] = {};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        ++tables[0][word & 0xFF];
        ++tables[1][(word >> 8) & 0xFF];
        ++tables[2][(word >> 16) & 0xFF];
        ++tables[3][word >> 24];
    }
    for (; i < count; ++i) ++tables[0][bytes[i]];
    for (int value = 0; value < 256; ++value)
        counts[value] += uint64_t(tables[0][value]) + tables[1][value] + tables[2][value] +
                         tables[3][value];
    total += count;
}

double Histogram::BitsPerByte() const {
    if (total == 0) return 0;
    double bits = 0;
    for (uint64_t count : counts) {
        if (count == 0) continue;
        double p = double(count) / double(total);
        bits -= p * std::log2(p);
    }
    return bits;
}

namespace {

constexpr uint64_t PARALLEL_FROM = 8 * READ_BLOCK;  // smaller files: one thread
constexpr unsigned THREAD_LIMIT = 8;

void Merge(Histogram& into, const Histogram& from) {
    for (int value = 0; value < 256; ++value) into.counts[value] += from.counts[value];
    into.total += from.total;
}

// Reads [begin, end) in blocks and counts each block into the whole and
// into every region it overlaps.
EntropyResult MeasureRange(ByteSource& source, uint64_t begin, uint64_t end,
                           const std::vector<Region>& regions) {
    EntropyResult result;
    result.regions.resize(regions.size());
    std::vector<uint8_t> block(end - begin < READ_BLOCK ? static_cast<size_t>(end - begin) : READ_BLOCK);
    for (uint64_t offset = begin; offset < end;) {
        size_t wanted = end - offset < READ_BLOCK ? static_cast<size_t>(end - offset) : READ_BLOCK;
        size_t got = source.ReadAt(offset, block.data(), wanted);
        result.whole.Add(block.data(), got);
        for (size_t r = 0; r < regions.size(); ++r) {
            uint64_t from = regions[r].offset > offset ? regions[r].offset : offset;
            uint64_t to = regions[r].offset + regions[r].size;
            if (to > offset + got) to = offset + got;
            if (from < to)
                result.regions[r].Add(block.data() + (from - offset), static_cast<size_t>(to - from));
        }
        if (got < wanted) {
            result.complete = false;
            break;
        }
        offset += got;
    }
    return result;
}

}  // namespace

// Counting is slower than reading from the page cache, so a large file is
// cut into one contiguous range per thread; each byte is still read once.
EntropyResult MeasureEntropy(ByteSource& source, const std::vector<Region>& regions) {
    uint64_t size = source.Size();
    unsigned threads = std::min(std::max(std::thread::hardware_concurrency(), 1u), THREAD_LIMIT);
    if (size < PARALLEL_FROM || threads == 1) return MeasureRange(source, 0, size, regions);

    uint64_t blocks = (size + READ_BLOCK - 1) / READ_BLOCK;
    std::vector<EntropyResult> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        uint64_t begin = std::min(size, blocks * t / threads * READ_BLOCK);
        uint64_t end = std::min(size, blocks * (t + 1) / threads * READ_BLOCK);
        workers.emplace_back([&, t, begin, end] { parts[t] = MeasureRange(source, begin, end, regions); });
    }
    for (std::thread& worker : workers) worker.join();

    EntropyResult result;
    result.regions.resize(regions.size());
    for (const EntropyResult& part : parts) {
        Merge(result.whole, part.whole);
        for (size_t r = 0; r < regions.size(); ++r) Merge(result.regions[r], part.regions[r]);
        result.complete &= part.complete;
    }
    return result;
}

}  // namespace qvrc
