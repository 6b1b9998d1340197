/*
 * Hashes only the parts of each block that lie in the ranges to hash, then reports a verdict, or
 * why there is none.
 */
#include "measure/digest_check.h"

#include <algorithm>

namespace qvrc {

void DigestSink::Take(uint64_t offset, const uint8_t* bytes, size_t count) {
    if (!hasher_) return;
    for (const ByteRange& range : check_.hashed) {
        // Range [100, 200) and a block of 150 bytes at 0 hash bytes 100 to 149; the next block
        // brings the rest.
        uint64_t from = std::max(range.from, offset), to = std::min(range.to, offset + count);
        if (from < to) hasher_->Update(bytes + (from - offset), static_cast<size_t>(to - from));
    }
    taken_ = offset + count;
}

DigestOutcome DigestSink::Outcome(const EntropyResult& pass) {
    if (!hasher_) return DigestOutcome::NoHashFunctions;
    if (pass.sampled) return DigestOutcome::FileTooLarge;
    if (taken_ < pass.sourceSize)
        return pass.complete ? DigestOutcome::TimeRanOut : DigestOutcome::Unread;
    std::vector<uint8_t> digest = hasher_->Finish();
    // An empty digest means the hash failed, so it never matches, not even an empty `expected`.
    return !digest.empty() && digest == check_.expected ? DigestOutcome::Matches
                                                        : DigestOutcome::DoesNotMatch;
}

}  // namespace qvrc
