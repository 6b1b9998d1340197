/*
 * Finds the first place of a byte, a byte string or a masked 32-bit word in a range of memory.
 * FindByte, FindBytes and FindWord ask what the processor supports and call the AVX2, SSE2 or
 * plain-word version. A wider version hands the tail too short for its vectors to the next
 * narrower one, so all give the same answer. Byte and string searches return end when nothing is
 * found; word searches return the place where fewer than four bytes are left.
 */
#include "read/byte_search.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define QVRC_SSE2 1
#endif

namespace qvrc {
namespace byte_search {
namespace {

using Word = uintptr_t;
// Dividing works for either word size: 0xFFFFFFFF / 0xFF is 0x01010101.
constexpr Word ONES = ~Word(0) / 0xFF;  // 0x01 in every byte
constexpr Word HIGHS = ONES * 0x80;     // 0x80 in every byte

// Whether any byte of `word` is zero; exact for the question, though not
// for which byte.
bool HasZeroByte(Word word) { return ((word - ONES) & ~word & HIGHS) != 0; }

// Returns end when the value is absent, which the callers pass on as their own answer.
const uint8_t* FindByteLoop(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    while (begin < end && *begin != value) ++begin;
    return begin;
}

// Candidates come from the needle's first byte, checked at its last byte
// before the rest is compared: in runs of one byte value (zeros, say) most
// candidates fail at once.
bool RestMatches(const uint8_t* at, const uint8_t* needle, size_t count) {
    // Needs a count of at least 2, or count - 2 would wrap. The first byte is not compared again,
    // as the caller found the candidate by it.
    return at[count - 1] == needle[count - 1] && std::memcmp(at + 1, needle + 1, count - 2) == 0;
}

// Built byte by byte, so the address need not be aligned: the bytes 01 02 03 04 give 0x04030201.
uint32_t WordAt(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

// Tests only every fourth byte counted from begin, so a word at offset 2 is not seen. A value with
// bits outside the mask can never match.
const uint8_t* FindWordWords(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                             uint32_t value) {
    for (; end - begin >= 4; begin += 4)
        if ((WordAt(begin) & mask) == value) return begin;
    // Not end when bytes are left over: a range of 10 bytes without a hit gives begin + 8, so a
    // caller must check that four bytes remain.
    return begin;
}

const uint8_t* FindByteWords(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    const Word spread = ONES * value;
    // Single bytes up to a word boundary, so that the loads below are aligned.
    while (begin < end && reinterpret_cast<uintptr_t>(begin) % sizeof(Word) != 0) {
        if (*begin == value) return begin;
        ++begin;
    }
    for (; end - begin >= static_cast<ptrdiff_t>(sizeof(Word)); begin += sizeof(Word)) {
        Word word;
        std::memcpy(&word, begin, sizeof word);
        // The XOR turns each byte equal to value into zero. HasZeroByte tells only that there is
        // one, so the loop looks for the first within this word.
        if (HasZeroByte(word ^ spread)) return FindByteLoop(begin, begin + sizeof(Word), value);
    }
    return FindByteLoop(begin, end, value);
}

const uint8_t* FindBytesWords(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                              size_t count) {
    if (count == 0) return begin;
    // Must come before last is computed, which would otherwise lie before begin.
    if (static_cast<size_t>(end - begin) < count) return end;
    if (count == 1) return FindByteWords(begin, end, needle[0]);
    // In 10 bytes a needle of 4 can start at offsets 0 to 6, so last is begin + 7.
    const uint8_t* last = end - count + 1;  // past the last possible start
    for (const uint8_t* at = begin;; ++at) {
        // Searching only up to last leaves count bytes at every candidate, so RestMatches cannot
        // read past end.
        at = FindByteWords(at, last, needle[0]);
        if (at == last) return end;
        if (RestMatches(at, needle, count)) return at;
    }
}

#if QVRC_SSE2

// The processor is asked once; later calls, from any thread, read the stored answer.
bool Sse2Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2") != 0;
    }();
    return available;
}

// The target attribute allows SSE2 instructions in this function even where the rest is built
// without them, so it may be called only after Sse2Available has said yes.
__attribute__((target("sse2"))) const uint8_t* FindByteSse2(const uint8_t* begin,
                                                            const uint8_t* end, uint8_t value) {
    const __m128i spread = _mm_set1_epi8(static_cast<char>(value));
    for (; end - begin >= 64; begin += 64) {  // four at once: one test for 64 bytes
        const __m128i* at = reinterpret_cast<const __m128i*>(begin);
        __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(at), spread);
        __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(at + 1), spread);
        __m128i c = _mm_cmpeq_epi8(_mm_loadu_si128(at + 2), spread);
        __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(at + 3), spread);
        // Leaves begin where it is: the loop below goes over the same 64 bytes again and finds
        // which one matched.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) break;
    }
    for (; end - begin >= 16; begin += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, spread));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first match: a mask of
        // 0x0120 gives begin + 5.
        if (mask) return begin + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return FindByteLoop(begin, end, value);
}

// The two places of a needle (of two bytes or more) that a start is first
// tested at: its first and last byte, unless that is a byte that fills much
// of any data (NUL, 0xFF, a blank), when the nearest other byte stands in;
// a needle framed by NULs would otherwise make a candidate of every pair.
struct Probes {
    // Offsets into the needle, with first below last.
    size_t first, last;
};

Probes ProbesOf(const uint8_t* needle, size_t count) {
    auto common = [](uint8_t b) { return b == 0x00 || b == 0xFF || b == ' '; };
    // Each loop stops where the two meet, so a needle made only of common bytes cannot run them
    // out of range. The bytes 00 41 42 00 give places 1 and 2.
    size_t first = 0, last = count - 1;
    while (first < last && common(needle[first])) ++first;
    while (last > first && common(needle[last])) --last;
    if (first < last) return {first, last};
    // The two met, so at most one uncommon byte was found. It is paired with the needle's last
    // byte, or with its first when it is the last itself: 00 00 41 00 gives 2 and 3, 00 00 41
    // gives 0 and 2.
    return first + 1 < count ? Probes{first, count - 1} : Probes{0, first};
}

// Sixteen starts at a time, each kept only where both probes' bytes are in
// place.
__attribute__((target("sse2"))) const uint8_t* FindBytesSse2(const uint8_t* begin,
                                                             const uint8_t* end,
                                                             const uint8_t* needle, size_t count) {
    if (count == 0) return begin;
    if (static_cast<size_t>(end - begin) < count) return end;
    if (count == 1) return FindByteSse2(begin, end, needle[0]);
    Probes probes = ProbesOf(needle, count);
    const __m128i first = _mm_set1_epi8(static_cast<char>(needle[probes.first]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(needle[probes.last]));
    const uint8_t* at = begin;
    // The furthest load starts at most count - 1 bytes after at and takes 16, so a needle of 4
    // needs 19 bytes left.
    for (; static_cast<size_t>(end - at) >= count - 1 + 16; at += 16) {
        __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.first));
        __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.last));
        // Bit i is set when a needle starting at at + i would have both probe bytes right.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        // Clearing the lowest set bit each time tries the candidates in address order, so the
        // first match is the one returned.
        for (; mask; mask &= mask - 1) {
            const uint8_t* candidate = at + __builtin_ctz(mask);
            // Compares the whole needle, since the probes may be inner bytes and say nothing of
            // its ends.
            if (std::memcmp(candidate, needle, count) == 0) return candidate;
        }
    }
    // Starts before at are ruled out by now; the few left are tried here, and end comes back when
    // the needle no longer fits.
    return FindBytesWords(at, end, needle, count);
}

// Four words at a time (the processor's order is little-endian).
__attribute__((target("sse2"))) const uint8_t* FindWordSse2(const uint8_t* begin,
                                                            const uint8_t* end, uint32_t mask,
                                                            uint32_t value) {
    const __m128i masks = _mm_set1_epi32(static_cast<int>(mask));
    const __m128i values = _mm_set1_epi32(static_cast<int>(value));
    for (; end - begin >= 16; begin += 16) {
        __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        // A matching word sets four neighbouring bits, so the lowest one is the word's own offset:
        // 0x0F00 gives begin + 8.
        int hits = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(words, masks), values));
        if (hits) return begin + __builtin_ctz(static_cast<unsigned>(hits));
    }
    // Steps of 16 keep to the same four-byte grid from begin, so the tail is tested at the right
    // places.
    return FindWordWords(begin, end, mask, value);
}

bool Avx2Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

// Fewer than 32 bytes are left for FindByteSse2, which may be called without asking, as a
// processor with AVX2 has SSE2 too.
__attribute__((target("avx2"))) const uint8_t* FindByteAvx2(const uint8_t* begin,
                                                            const uint8_t* end, uint8_t value) {
    const __m256i spread = _mm256_set1_epi8(static_cast<char>(value));
    for (; end - begin >= 64; begin += 64) {  // two at once: one test for 64 bytes
        const __m256i* at = reinterpret_cast<const __m256i*>(begin);
        __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(at), spread);
        __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), spread);
        // As in FindByteSse2, the next loop finds the place within these 64 bytes.
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b))) break;
    }
    for (; end - begin >= 32; begin += 32) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
        // All 32 bits carry a result, the sign bit among them, hence the unsigned mask.
        unsigned mask =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, spread)));
        if (mask) return begin + __builtin_ctz(mask);
    }
    return FindByteSse2(begin, end, value);
}

// Thirty-two starts at a time, as FindBytesSse2 tests sixteen.
__attribute__((target("avx2"))) const uint8_t* FindBytesAvx2(const uint8_t* begin,
                                                             const uint8_t* end,
                                                             const uint8_t* needle, size_t count) {
    if (count == 0) return begin;
    if (static_cast<size_t>(end - begin) < count) return end;
    if (count == 1) return FindByteAvx2(begin, end, needle[0]);
    Probes probes = ProbesOf(needle, count);
    const __m256i first = _mm256_set1_epi8(static_cast<char>(needle[probes.first]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(needle[probes.last]));
    const uint8_t* at = begin;
    // The same bound as for SSE2 with loads of 32 bytes: a needle of 4 needs 35 bytes left.
    for (; static_cast<size_t>(end - at) >= count - 1 + 32; at += 32) {
        __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probes.first));
        __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probes.last));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
        for (; mask; mask &= mask - 1) {
            const uint8_t* candidate = at + __builtin_ctz(mask);
            if (std::memcmp(candidate, needle, count) == 0) return candidate;
        }
    }
    // Up to count + 30 bytes can be left, enough for FindBytesSse2 to take another vector step
    // before its own tail.
    return FindBytesSse2(at, end, needle, count);
}

// Eight words at a time.
__attribute__((target("avx2"))) const uint8_t* FindWordAvx2(const uint8_t* begin,
                                                            const uint8_t* end, uint32_t mask,
                                                            uint32_t value) {
    const __m256i masks = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i values = _mm256_set1_epi32(static_cast<int>(value));
    for (; end - begin >= 32; begin += 32) {
        __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
        unsigned hits = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(words, masks), values)));
        // The lowest set bit is again a multiple of four, the offset of the first matching word.
        if (hits) return begin + __builtin_ctz(hits);
    }
    return FindWordSse2(begin, end, mask, value);
}

#else

// On other processors the vector names still exist, with the same results, but go to the word
// versions. Both checks answer no, so the public searches do not come through here.
bool Sse2Available() { return false; }
const uint8_t* FindWordSse2(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                            uint32_t value) {
    return FindWordWords(begin, end, mask, value);
}
const uint8_t* FindWordAvx2(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                            uint32_t value) {
    return FindWordWords(begin, end, mask, value);
}
bool Avx2Available() { return false; }
const uint8_t* FindByteAvx2(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    return FindByteWords(begin, end, value);
}
const uint8_t* FindBytesAvx2(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                             size_t count) {
    return FindBytesWords(begin, end, needle, count);
}
const uint8_t* FindByteSse2(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    return FindByteWords(begin, end, value);
}
const uint8_t* FindBytesSse2(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                             size_t count) {
    return FindBytesWords(begin, end, needle, count);
}

#endif

}  // namespace byte_search

// The widest version is asked for first; end means that the value is absent.
const uint8_t* FindByte(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    if (byte_search::Avx2Available()) return byte_search::FindByteAvx2(begin, end, value);
    return byte_search::Sse2Available() ? byte_search::FindByteSse2(begin, end, value)
                                        : byte_search::FindByteWords(begin, end, value);
}

// An empty needle is found at begin, whatever the range holds.
const uint8_t* FindBytes(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                         size_t count) {
    if (byte_search::Avx2Available()) return byte_search::FindBytesAvx2(begin, end, needle, count);
    return byte_search::Sse2Available() ? byte_search::FindBytesSse2(begin, end, needle, count)
                                        : byte_search::FindBytesWords(begin, end, needle, count);
}

// A result with fewer than four bytes before end means no match.
const uint8_t* FindWord(const uint8_t* begin, const uint8_t* end, uint32_t mask, uint32_t value) {
    if (byte_search::Avx2Available()) return byte_search::FindWordAvx2(begin, end, mask, value);
    return byte_search::Sse2Available() ? byte_search::FindWordSse2(begin, end, mask, value)
                                        : byte_search::FindWordWords(begin, end, mask, value);
}

size_t Find(std::string_view text, std::string_view needle, size_t from) {
    // A from equal to the size is let through, as an empty needle can still be found there.
    if (from > text.size()) return std::string_view::npos;
    auto begin = reinterpret_cast<const uint8_t*>(text.data());
    auto end = begin + text.size();
    auto found = FindBytes(begin + from, end, reinterpret_cast<const uint8_t*>(needle.data()),
                           needle.size());
    // A real match of a non-empty needle starts before end, so end means none. The exception is an
    // empty needle at the very end: Find("abc", "", 3) is 3.
    if (found == end && !(needle.empty() && from == text.size())) return std::string_view::npos;
    // Counted from the start of the text, not from from: Find("abcabc", "bc", 2) is 4.
    return static_cast<size_t>(found - begin);
}

// Copies nothing, so the view holds only until the vector is destroyed or its storage is
// reallocated.
std::string_view View(const std::vector<uint8_t>& block) {
    return {reinterpret_cast<const char*>(block.data()), block.size()};
}

}  // namespace qvrc
