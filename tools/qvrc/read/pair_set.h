// A set of byte pairs and the search for the next place whose byte and the
// one after it are one of them: how the multi-pattern search passes over
// the bytes that start no literal when too many bytes start one for each
// to be sought alone. Where the processor has AVX2, 32 places are tested
// at a time against nibble tables that let every pair of the set through
// (and some others), and each place they let through is checked against
// the set itself; elsewhere, and when the tables would let too many
// through, four places at a time against the set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvrc {

class PairSet {
public:
    PairSet();

    void Add(uint8_t first, uint8_t second);
    // Builds the tables; Next may follow.
    void Finish();
    bool Has(uint8_t first, uint8_t second) const {
        uint32_t pair = first | uint32_t(second) << 8;
        return bits_[pair / 32] >> (pair % 32) & 1;
    }

    // The first place in [begin, last) whose byte and the one after it are
    // a pair of the set, or `last` when there is none. The byte at `last`
    // is read too (as the second of the last place's pair).
    const uint8_t* Next(const uint8_t* begin, const uint8_t* last) const;

    // Next against the set alone, for the tests; Next goes through the
    // tables where the processor has AVX2 and they were built (`Filtered`).
    const uint8_t* NextByWords(const uint8_t* begin, const uint8_t* last) const;
    bool Filtered() const { return filtered_; }

    // Eight buckets of pairs, a bit each: a pair may be in the set only
    // where the bits of its bytes' low and high nibbles share one.
    static constexpr size_t BUCKETS = 8;
    struct Tables {
        uint8_t firstLow[16] = {}, firstHigh[16] = {}, secondLow[16] = {}, secondHigh[16] = {};
    };

private:
    std::vector<uint32_t> bits_;   // one for each of the 65536 pairs
    std::vector<uint16_t> added_;  // until Finish
    Tables tables_;
    bool filtered_ = false;
};

}  // namespace qvrc
