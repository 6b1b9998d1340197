// What a file holds inside: the search for the marks of the formats the
// scanner knows, in the bytes the scan reads, and the proof of each by its
// family's own check at that place. An object inside another found object
// is that object's, and so is what lies inside the file's own object when
// its format keeps it (an archive's members, a stream's bytes), but not
// when the file is a program or data of no known format: their resources
// and appended files are what the holds: line lists.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/mark_search.h"
#include "core/recognisers.h"
#include "read/byte_cache.h"
#include "report/report.h"

namespace qvrc {

// The end marks the search found, by kind, in order.
struct EndMarkPlaces {
    std::vector<std::vector<uint64_t>> byKind = std::vector<std::vector<uint64_t>>(END_MARK_COUNT);
};

// The proofs' time, out of the pass's budget: for the file's own object
// before the search, at most an eighth of it and this; for the marks after
// it, at most a fifth and this, and what the pass left of its own.
constexpr uint32_t HOLDS_OWN_PROOF_MS = 250;
constexpr uint32_t HOLDS_PROOF_MS = 400;

class HoldsSearch {
public:
    // Proves the file's own object at its first byte, when its format keeps
    // what lies inside (`contents`), so that the search passes over it; or,
    // when that proof needs the end marks the search gathers, after it.
    // `pass`: the scan reads the whole file; without it, proofs read no data
    // of a file larger than the cache holds whole.
    HoldsSearch(ByteSource& file, Contents contents, bool pass, uint32_t budgetMs);

    // What the pass hands its spans to; null when nothing is left to search.
    SpanVisitor* Visitor();
    // The budget the pass keeps, the proofs' time taken out.
    uint32_t PassBudgetMs() const { return passBudgetMs_; }
    // Without a pass: searches the bytes the cache holds.
    void SearchKept(ByteCache& cache);
    // Proves the marks found, in the order of their places. `firstLine`:
    // the file's own format, which a second format from its start ("also")
    // must not repeat.
    HeldObjects Prove(ByteSource& file, const std::string& firstLine, bool passTimedOut);

private:
    using Clock = std::chrono::steady_clock;

    void ProveHits(ByteSource& file, const EndMarkPlaces& ends, Clock::time_point deadline,
                   const std::string& firstLine, HeldObjects& holds) const;

    uint64_t size_, own_ = 0;  // the file's size, its own object's extent
    bool ownPending_ = false;  // its own object needs the end marks the search finds
    uint64_t dataLimit_;
    uint32_t ownProofMs_, proofMs_, passBudgetMs_;
    Clock::time_point passEnds_{};  // the latest the pass may end; none without a pass
    bool ownTimedOut_ = false;
    std::unique_ptr<MarkSearch> search_;  // null when nothing is left to search
};

}  // namespace qvrc
