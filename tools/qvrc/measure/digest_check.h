// A digest that the file's bytes must give (Authenticode's), checked in
// the pass that reads the whole file for the entropy rather than in a read
// of its own: the parsers read headers only, and the pass keeps to the
// scanner's time budget.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "measure/digest.h"
#include "measure/entropy.h"

namespace qvrc {

struct ByteRange {
    uint64_t from, to;  // [from, to)
};

enum class DigestOutcome {
    Matches,
    DoesNotMatch,
    TimeRanOut,
    FileTooLarge,
    Unread,
    NoHashFunctions
};

struct DigestCheck {
    DigestAlgorithm algorithm;
    std::vector<uint8_t> expected;
    std::vector<ByteRange> hashed;  // in order, apart, within the file
    // The line's parts, which output.cpp puts around the verdict:
    // "Authenticode SHA-256" (after the label), the signer's and issuer's names,
    // ", chain not checked".
    std::string lineStart, signer, issuer, lineEnd;
    DigestOutcome outcome = DigestOutcome::Unread;  // set once the pass is over
};

// Hashes the bytes of `check.hashed` as the pass hands them over. Sources
// above WHOLE_COUNT_MAX are sampled, not read whole, so they are not
// hashed: in the time budget there would be no hashing them anyway.
class DigestSink : public ByteSink {
public:
    explicit DigestSink(const DigestCheck& check)
        : check_(check), hasher_(MakeHasher(check.algorithm)) {}

    void Take(uint64_t offset, const uint8_t* bytes, size_t count) override;
    // What the pass's bytes gave: a verdict on the digest only when all of
    // them were hashed.
    DigestOutcome Outcome(const EntropyResult& pass);

private:
    const DigestCheck& check_;
    std::unique_ptr<Hasher> hasher_;
    uint64_t taken_ = 0;  // the source's first bytes, handed over
};

}  // namespace qvrc
