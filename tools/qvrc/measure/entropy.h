// Shannon entropy of a file and of chosen regions, within a time budget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read/byte_source.h"
#include "read/span_visitor.h"

namespace qvrc {

constexpr size_t READ_BLOCK = 1 << 20;  // the file is read in blocks this large

// A part of the file whose entropy is measured on its own (PE sections).
struct Region {
    std::string name;
    uint64_t offset;
    uint64_t size;
};

// Sources up to this size are counted whole, which takes well under the
// budget from the page cache. Larger ones are estimated from SAMPLE_BLOCKS
// blocks of READ_BLOCK bytes, evenly spaced from the first byte to the last,
// so the same file always gives the same figure.
constexpr uint64_t WHOLE_COUNT_MAX = uint64_t(1) << 30;
constexpr uint32_t SAMPLE_BLOCKS = 256;
// A safety net for slow media: no block is begun once it is spent (the
// first block of the source is always counted).
constexpr uint32_t ENTROPY_BUDGET_MS = 2000;

struct Histogram {
    uint64_t counts[256] = {};
    uint64_t total = 0;

    void Add(const uint8_t* bytes, size_t count);
    double BitsPerByte() const;  // 0 for no bytes
};

struct EntropyResult {
    Histogram whole;                 // every byte, the samples, or what was read in time
    std::vector<Histogram> regions;  // one per region asked for; cut short by the
                                     // budget when fewer bytes than the region's
    bool sampled = false;            // `whole` holds the evenly spaced samples only
    bool timedOut = false;           // the budget ran out before `whole` was counted
    bool complete = true;            // false when a read failed
    uint64_t sourceSize = 0;         // bytes of the whole source
};

// Takes the source's bytes in order, from its first, as the count reads
// them (the digest check, digest_check.h). Blocks stop coming at the first
// one not read in full, past the deadline, or when the sink's pace so far
// shows that it would not take the rest in time. Given nothing when the
// source is sampled.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Take(uint64_t offset, const uint8_t* bytes, size_t count) = 0;
};

// The threads one pass counts a large source on at most; 0 (as at start):
// one per core. A run that scans many files on many threads at once gives
// each file's pass its share of the cores, so that neither the threads nor
// their blocks multiply with the width of the run.
void SetEntropyThreads(unsigned threads);

// Counts the whole source, or its samples and then each region on its own;
// large sources on several threads at once, so `source` must allow
// concurrent reads. A `sink` is handed the whole source's blocks in order,
// within the same budget; a `visitor` each span counted into the whole (every
// block, or the samples) as it is counted, on the counting threads.
EntropyResult MeasureEntropy(ByteSource& source, const std::vector<Region>& regions,
                             uint32_t budgetMs = ENTROPY_BUDGET_MS, ByteSink* sink = nullptr,
                             SpanVisitor* visitor = nullptr);

}  // namespace qvrc
