// The file's bytes as one scan reads them: each byte fetched from the file
// at most once. A small file is read whole, in one read; a larger one in
// windows that are kept while the parsers read, so that what they read
// again, and what the entropy pass reads after them, costs no second read.
// Where every read is a round trip (a server, a network drive) the count
// of reads is what a scan costs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "read/byte_source.h"
#include "read/span_visitor.h"

namespace qvrc {

constexpr uint64_t WHOLE_READ_MAX = 4 << 20;  // files up to this size are read in one
constexpr size_t CACHE_WINDOW = 64 * 1024;    // larger files: in windows this large
constexpr size_t CACHE_KEPT_MAX = 1024;       // windows kept at most (64 MiB)

class ByteCache : public ByteSource {
public:
    explicit ByteCache(ByteSource& source) : source_(source), size_(source.Size()) {}

    uint64_t Size() const override { return size_; }
    // Safe on several threads at once once KeepNoMore has been called.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

    // From here on nothing more is kept: what was kept is still served, the
    // rest read straight into the caller's buffer (the entropy pass, which
    // reads each byte once anyway, on several threads).
    void KeepNoMore();
    // Hands `visitor` every byte read so far and still kept, in order, in
    // spans of at most `piece` bytes: what a scan without a pass over the
    // whole file can search.
    void VisitKept(SpanVisitor& visitor, size_t piece);

private:
    void ReadWhole();
    size_t FromWindows(uint64_t offset, uint8_t* out, size_t count);
    size_t ReadRun(uint64_t window, uint64_t runEnd, uint64_t offset, uint8_t* out, size_t count);
    void Keep(uint64_t window, std::vector<uint8_t> bytes);

    ByteSource& source_;
    uint64_t size_;
    bool keeping_ = true;
    std::mutex lock_;  // while keeping: ReadAt may be called from anywhere
    bool wholeRead_ = false;
    std::vector<uint8_t> whole_;                        // small files: what the one read gave
    std::map<uint64_t, std::vector<uint8_t>> windows_;  // by window number
    std::deque<uint64_t> kept_;                         // window numbers, oldest first
};

}  // namespace qvrc
