// The search for the marks of other files inside a file: every mark of the
// list in embedded_marks.h, in the bytes a pass hands over a span at a
// time, on the pass's threads. Each mark that a quick look at the bytes
// beside it does not rule out is kept for its format's prover.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "core/embedded_marks.h"
#include "read/span_visitor.h"

namespace qvrc {

// A mark's hit, as the object that would start there.
struct MarkHit {
    uint64_t start;  // the object's first byte in the file
    uint32_t row;    // in EMBEDDED_FORMATS
};

// Marks kept at most: each row's in one span, and of all marks and end
// marks in the file. More is no ordinary file (or lies in an archive's
// own members, which are not proved); the rest are left unproved, and the
// search says so when they lie outside the file's own object.
constexpr size_t HITS_PER_SPAN_ROW_MAX = 1024;
constexpr size_t HITS_MAX = 65536;
constexpr size_t END_MARKS_MAX = 65536;

class MarkSearch : public SpanVisitor {
public:
    // Objects that would start before `ownEnd` lie in the file's own and
    // are not kept; nor are those at the file's first byte.
    explicit MarkSearch(uint64_t ownEnd) : ownEnd_(ownEnd) {}
    MarkSearch(const MarkSearch&) = delete;
    MarkSearch& operator=(const MarkSearch&) = delete;

    void Visit(uint64_t offset, const uint8_t* bytes, size_t count) override;
    // The marks that lie across the join of two spans searched, from the
    // bytes kept at either side of it; once every span has been visited.
    void SearchJoins();

    // The hits by object start (then row), and each end mark's places in order.
    std::vector<MarkHit> Hits() const;
    std::vector<uint64_t> EndMarks(EndMark kind) const;
    uint64_t Searched() const;  // bytes of every span visited
    // Whether marks were left out beyond `from` for want of room.
    bool Overfull(uint64_t from) const;

private:
    struct Found {
        std::vector<MarkHit> hits;
        std::vector<std::pair<EndMark, uint64_t>> ends;
    };
    // The marks in `bytes` (the file's from `offset`) that start before
    // `before` and end after `after` (file offsets).
    Found Search(uint64_t offset, const uint8_t* bytes, size_t count, uint64_t after,
                 uint64_t before) const;
    // Keeps what was found in the span that ends at `spanEnd`.
    void Keep(const Found& found, uint64_t spanEnd);

    uint64_t ownEnd_;
    // A span visited, and its first and last bytes, for the marks across
    // its joins with its neighbours.
    struct Span {
        uint64_t offset, size;
        std::vector<uint8_t> head, tail;
    };
    mutable std::mutex lock_;
    std::vector<Span> spans_;
    std::vector<MarkHit> hits_;
    std::vector<std::vector<uint64_t>> ends_ = std::vector<std::vector<uint64_t>>(END_MARK_COUNT);
    uint64_t overflowEnd_ = 0;  // the end of the last span whose marks did not all fit
};

}  // namespace qvrc
