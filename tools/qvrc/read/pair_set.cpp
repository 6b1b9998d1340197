#include "read/pair_set.h"

#include <bit>

#include "read/byte_search.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define QVRC_AVX2 1
#endif

namespace qvrc {
namespace {

using Tables = PairSet::Tables;

// The pairs that a bucket's tables let through: every mix of the nibbles
// its pairs have, place by place.
uint32_t PassedBy(const Tables& t, size_t bucket) {
    auto count = [bucket](const uint8_t(&table)[16]) {
        uint32_t n = 0;
        for (uint8_t bits : table) n += bits >> bucket & 1;
        return n;
    };
    return count(t.firstLow) * count(t.firstHigh) * count(t.secondLow) * count(t.secondHigh);
}

void Put(Tables& t, size_t bucket, uint16_t pair) {
    uint8_t bit = uint8_t(1u << bucket), first = pair & 0xFF, second = pair >> 8;
    t.firstLow[first & 15] |= bit, t.firstHigh[first >> 4] |= bit;
    t.secondLow[second & 15] |= bit, t.secondHigh[second >> 4] |= bit;
}

// Where the tables let through more than this share of all pairs, testing
// each place against the set costs less than the candidates would.
constexpr uint32_t PASSED_MAX = 65536 / 8;

}  // namespace

PairSet::PairSet() : bits_(65536 / 32) {}

void PairSet::Add(uint8_t first, uint8_t second) {
    uint16_t pair = uint16_t(first | second << 8);
    if (!Has(first, second)) added_.push_back(pair);
    bits_[pair / 32] |= uint32_t(1) << (pair % 32);
}

// Each pair to the bucket it widens least, so that few other pairs pass.
void PairSet::Finish() {
    Tables tables;
    for (uint16_t pair : added_) {
        size_t best = 0;
        uint32_t bestGrowth = UINT32_MAX;
        for (size_t bucket = 0; bucket < BUCKETS; ++bucket) {
            Tables tried = tables;
            Put(tried, bucket, pair);
            uint32_t growth = PassedBy(tried, bucket) - PassedBy(tables, bucket);
            if (growth < bestGrowth) best = bucket, bestGrowth = growth;
        }
        Put(tables, best, pair);
    }
    uint32_t passed = 0;
    for (size_t bucket = 0; bucket < BUCKETS; ++bucket) passed += PassedBy(tables, bucket);
    tables_ = tables;
    filtered_ = !added_.empty() && passed <= PASSED_MAX;
    added_.clear();
    added_.shrink_to_fit();
}

// Four places at a time while none is a pair of the set: most are not.
const uint8_t* PairSet::NextByWords(const uint8_t* at, const uint8_t* last) const {
    for (; last - at >= 4; at += 4)
        if (Has(at[0], at[1]) | Has(at[1], at[2]) | Has(at[2], at[3]) | Has(at[3], at[4])) break;
    for (; at < last; ++at)
        if (Has(at[0], at[1])) return at;
    return last;
}

#if QVRC_AVX2

namespace {

__attribute__((target("avx2"))) __m256i Table(const uint8_t (&bits)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bits)));
}

// The buckets that the nibbles of `bytes` let through, place by place.
__attribute__((target("avx2"))) __m256i Passed(__m256i bytes, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
    __m256i highs =
        _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_and_si256(lows, highs);
}

__attribute__((target("avx2"))) const uint8_t* NextAvx2(const PairSet& set, const Tables& t,
                                                        const uint8_t* at, const uint8_t* last) {
    const __m256i firstLow = Table(t.firstLow), firstHigh = Table(t.firstHigh);
    const __m256i secondLow = Table(t.secondLow), secondHigh = Table(t.secondHigh);
    // The 32 places' pairs end one byte further: at `last` at most.
    for (; last - at >= 32; at += 32) {
        __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i seconds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        __m256i both = _mm256_and_si256(Passed(firsts, firstLow, firstHigh),
                                        Passed(seconds, secondLow, secondHigh));
        unsigned none = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
        for (unsigned candidates = ~none; candidates; candidates &= candidates - 1) {
            const uint8_t* place = at + std::countr_zero(candidates);
            if (set.Has(place[0], place[1])) return place;
        }
    }
    return set.NextByWords(at, last);
}

}  // namespace

const uint8_t* PairSet::Next(const uint8_t* begin, const uint8_t* last) const {
    if (!filtered_ || !byte_search::Avx2Available()) return NextByWords(begin, last);
    return NextAvx2(*this, tables_, begin, last);
}

#else

const uint8_t* PairSet::Next(const uint8_t* begin, const uint8_t* last) const {
    return NextByWords(begin, last);
}

#endif

}  // namespace qvrc
