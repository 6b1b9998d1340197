#include "measure/entropy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "read/buffer_pool.h"

namespace qvrc {

// Eight tables break the dependency between nearby equal bytes (runs of
// zeros, say); one 64-bit load feeds eight counts. The tables are 32-bit:
// `count` stays far below.
void Histogram::Add(const uint8_t* bytes, size_t count) {
    constexpr int TABLES = 8;
    uint32_t tables[TABLES][256] = {};
    size_t i = 0;
    for (; i + TABLES <= count; i += TABLES) {
        uint32_t low, high;  // one 64-bit load, as the 32-bit target takes it
        std::memcpy(&low, bytes + i, sizeof low);
        std::memcpy(&high, bytes + i + 4, sizeof high);
        ++tables[0][low & 0xFF];
        ++tables[1][(low >> 8) & 0xFF];
        ++tables[2][(low >> 16) & 0xFF];
        ++tables[3][low >> 24];
        ++tables[4][high & 0xFF];
        ++tables[5][(high >> 8) & 0xFF];
        ++tables[6][(high >> 16) & 0xFF];
        ++tables[7][high >> 24];
    }
    for (; i < count; ++i) ++tables[0][bytes[i]];
    for (int value = 0; value < 256; ++value) {
        uint64_t sum = 0;
        for (int t = 0; t < TABLES; ++t) sum += tables[t][value];
        counts[value] += sum;
    }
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

constexpr uint64_t PARALLEL_FROM = 8 * READ_BLOCK;  // less to count: one thread

constexpr uint64_t SAMPLE_ALIGN = 4096;         // samples start on page boundaries
constexpr uint64_t PACE_FROM = 8 * READ_BLOCK;  // less taken: too soon to judge the sink's pace

using Clock = std::chrono::steady_clock;

std::atomic<unsigned> threadsAtMost{0};

size_t CountingThreads(uint64_t bytes, size_t spans) {
    if (bytes < PARALLEL_FROM) return 1;
    size_t threads = std::max(std::thread::hardware_concurrency(), 1u);
    if (unsigned most = threadsAtMost.load(); most > 0) threads = std::min<size_t>(threads, most);
    return std::max<size_t>(std::min(threads, spans), 1);
}

// A piece of the source to count, at most READ_BLOCK bytes: into the whole
// and every region it overlaps (a whole count), into the whole only (a
// sample), or into region `target` only.
struct Span {
    uint64_t offset, size;
    int target;
};
constexpr int WHOLE_AND_REGIONS = -1, WHOLE_ONLY = -2;

void Merge(Histogram& into, const Histogram& from) {
    for (int value = 0; value < 256; ++value) into.counts[value] += from.counts[value];
    into.total += from.total;
}

void CutIntoSpans(uint64_t begin, uint64_t end, int target, std::vector<Span>& spans) {
    for (uint64_t at = begin; at < end; at += READ_BLOCK)
        spans.push_back({at, std::min<uint64_t>(READ_BLOCK, end - at), target});
}

// Sample `i` starts at (size - READ_BLOCK) * i / (SAMPLE_BLOCKS - 1), taken
// down to a page boundary: the first at 0, the last near the end. Computed
// so that it cannot overflow.
uint64_t SampleOffset(uint64_t size, uint32_t i) {
    uint64_t room = size - READ_BLOCK, steps = SAMPLE_BLOCKS - 1;
    uint64_t offset = room / steps * i + room % steps * i / steps;
    return offset / SAMPLE_ALIGN * SAMPLE_ALIGN;
}

// Every block of the source, or the samples and then each region, clipped
// to the source, on its own.
std::vector<Span> PlanSpans(uint64_t size, const std::vector<Region>& regions, bool sampled) {
    std::vector<Span> spans;
    if (!sampled) {
        CutIntoSpans(0, size, WHOLE_AND_REGIONS, spans);
        return spans;
    }
    for (uint32_t i = 0; i < SAMPLE_BLOCKS; ++i)
        spans.push_back({SampleOffset(size, i), READ_BLOCK, WHOLE_ONLY});
    for (size_t r = 0; r < regions.size(); ++r) {
        if (regions[r].offset >= size) continue;
        uint64_t end = regions[r].offset + std::min(regions[r].size, size - regions[r].offset);
        CutIntoSpans(regions[r].offset, end, static_cast<int>(r), spans);
    }
    return spans;
}

// Where the regions begin and end within [from, to), and its ends, in order.
std::vector<uint64_t> Cuts(uint64_t from, uint64_t to, const std::vector<Region>& regions) {
    std::vector<uint64_t> cuts = {from, to};
    for (const Region& region : regions)
        for (uint64_t at : {region.offset, region.offset + region.size})
            if (at > from && at < to) cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Each byte is counted once: the span is cut where regions begin and end,
// and each piece's counts go to the whole and to every region it lies in.
void Count(const Span& span, const uint8_t* bytes, size_t got, const std::vector<Region>& regions,
           EntropyResult& result) {
    if (span.target >= 0) {
        result.regions[span.target].Add(bytes, got);
        return;
    }
    if (span.target == WHOLE_ONLY || regions.empty()) {
        result.whole.Add(bytes, got);
        return;
    }
    std::vector<uint64_t> cuts = Cuts(span.offset, span.offset + got, regions);
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        Histogram piece;
        piece.Add(bytes + (cuts[c] - span.offset), static_cast<size_t>(cuts[c + 1] - cuts[c]));
        Merge(result.whole, piece);
        for (size_t r = 0; r < regions.size(); ++r)
            if (regions[r].offset <= cuts[c] && cuts[c + 1] <= regions[r].offset + regions[r].size)
                Merge(result.regions[r], piece);
    }
}

// What the counting threads share: the spans, taken one at a time in
// order, and the sink's turn, so that it is handed the blocks in order
// while the counting goes on around it.
struct Pass {
    ByteSource& source;
    const std::vector<Span>& spans;
    const std::vector<Region>& regions;
    Clock::time_point start, deadline;
    ByteSink* sink;        // null: none, or the spans are samples
    SpanVisitor* visitor;  // null: none
    uint64_t largest;      // bytes of the largest span
    std::atomic<size_t> next{0};
    std::mutex turnLock{};
    std::condition_variable turnPassed{};
    size_t turn = 0;       // the span the sink is handed next
    bool sinkOpen = true;  // every span before `turn` was handed whole and in time
};

// Whether the sink, at its pace so far, takes the rest of the source
// before the deadline. A slow hash would otherwise hold the count back
// to its own pace, and then run out of time all the same.
bool SinkInTime(const Pass& pass, uint64_t done) {
    Clock::time_point now = Clock::now();
    if (now >= pass.deadline) return false;
    if (done < PACE_FROM) return true;
    std::chrono::duration<double> spent = now - pass.start, left = pass.deadline - now;
    return spent.count() * double(pass.source.Size() - done) <= left.count() * double(done);
}

// Hands span `i` to the sink once every span before it has had its turn.
// One not read whole, or that the sink would not end in time, ends the
// sink's blocks.
void HandToSink(Pass& pass, size_t i, const uint8_t* bytes, size_t got) {
    std::unique_lock<std::mutex> lock(pass.turnLock);
    pass.turnPassed.wait(lock, [&] { return pass.turn == i; });
    pass.sinkOpen =
        pass.sinkOpen && got == pass.spans[i].size && SinkInTime(pass, pass.spans[i].offset);
    if (pass.sinkOpen) pass.sink->Take(pass.spans[i].offset, bytes, got);
    ++pass.turn;
    pass.turnPassed.notify_all();
}

// Whether a span from `i` on counts into the whole.
bool WholeLeft(const std::vector<Span>& spans, size_t i) {
    for (; i < spans.size(); ++i)
        if (spans[i].target < 0) return true;
    return false;
}

// The span's bytes where the source holds them, else read into `block`;
// `got` says how many there are.
const uint8_t* Read(Pass& pass, const Span& span, Buffer& block, size_t& got) {
    size_t wanted = static_cast<size_t>(span.size);
    if (ByteView held = pass.source.View(span.offset, wanted); held.data) {
        got = wanted;
        return held.data;
    }
    if (block.empty()) block = Buffer(static_cast<size_t>(pass.largest));
    got = pass.source.ReadAt(span.offset, block.data(), wanted);
    return block.data();
}

// Counts spans as they come. No span is begun once the deadline has
// passed, except the source's first one, so that there is a figure at all,
// nor once a read has failed.
EntropyResult CountSpans(Pass& pass) {
    EntropyResult result;
    result.regions.resize(pass.regions.size());
    Buffer block;  // for what the source does not hold in memory
    for (size_t i; (i = pass.next++) < pass.spans.size();) {
        const Span& span = pass.spans[i];
        size_t wanted = static_cast<size_t>(span.size), got = 0;
        const uint8_t* bytes = nullptr;
        bool late = i > 0 && Clock::now() >= pass.deadline;
        if (late) {
            result.timedOut = WholeLeft(pass.spans, i);
        } else {
            bytes = Read(pass, span, block, got);
            Count(span, bytes, got, pass.regions, result);
            if (pass.visitor && span.target < 0) pass.visitor->Visit(span.offset, bytes, got);
            result.complete = got == wanted;
        }
        if (pass.sink) HandToSink(pass, i, bytes, got);
        if (late || got < wanted) {
            pass.next = pass.spans.size();  // the other threads take no more
            break;
        }
    }
    return result;
}

void MergeInto(EntropyResult& into, const EntropyResult& part) {
    Merge(into.whole, part.whole);
    for (size_t r = 0; r < into.regions.size(); ++r) Merge(into.regions[r], part.regions[r]);
    into.timedOut |= part.timedOut;
    into.complete &= part.complete;
}

}  // namespace

void SetEntropyThreads(unsigned threads) { threadsAtMost = threads; }

// Counting is slower than reading from the page cache, so when there is
// much to count the spans are shared out among one thread per core as they
// come; each span is still read once. Sums do not depend on the order of
// counting.
EntropyResult MeasureEntropy(ByteSource& source, const std::vector<Region>& regions,
                             uint32_t budgetMs, ByteSink* sink, SpanVisitor* visitor) {
    Clock::time_point start = Clock::now(), deadline = start + std::chrono::milliseconds(budgetMs);
    uint64_t size = source.Size();
    bool sampled = size > WHOLE_COUNT_MAX;
    std::vector<Span> spans = PlanSpans(size, regions, sampled);
    uint64_t bytes = 0, largest = 0;
    for (const Span& span : spans) bytes += span.size, largest = std::max(largest, span.size);
    size_t threads = CountingThreads(bytes, spans.size());

    Pass pass{source, spans, regions, start, deadline, sampled ? nullptr : sink, visitor, largest};
    std::vector<EntropyResult> parts(threads);
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back([&, t] { parts[t] = CountSpans(pass); });
    parts[0] = CountSpans(pass);
    for (std::thread& worker : workers) worker.join();

    EntropyResult result;
    result.regions.resize(regions.size());
    result.sampled = sampled;
    result.sourceSize = size;
    for (const EntropyResult& part : parts) MergeInto(result, part);
    return result;
}

}  // namespace qvrc
