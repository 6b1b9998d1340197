// The scanner's one search routine for bytes: markers, rule patterns and
// version strings are all found through it. It looks at many bytes at a
// time (32 with AVX2, 16 with SSE2, a machine word without), where the C
// runtime's memchr is, under some platforms, a byte loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qvrc {

// The first `value` in [begin, end), or `end` when there is none.
const uint8_t* FindByte(const uint8_t* begin, const uint8_t* end, uint8_t value);

// The first place in [begin, end) where the `count` bytes of `needle` lie
// whole, or `end` when there is none; `begin` for an empty needle.
const uint8_t* FindBytes(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                         size_t count);

// The first of the four-byte words at `begin`, `begin` + 4, ... that lie
// wholly before `end` whose bits under `mask`, read little-endian, are
// `value`; else where the next word would start (at or just before `end`).
const uint8_t* FindWord(const uint8_t* begin, const uint8_t* end, uint32_t mask, uint32_t value);

// Where `needle` starts in `text` at or after `from`, or npos, as
// string_view::find, through FindBytes.
size_t Find(std::string_view text, std::string_view needle, size_t from = 0);

// The bytes of `block` as text, for Find, without a copy.
std::string_view View(const std::vector<uint8_t>& block);

// The routine's ways, for the tests and the benchmark: by machine words,
// by 16 bytes where the processor has SSE2 (`Sse2Available`), and by 32
// where it has AVX2 (`Avx2Available`); the widest the processor has is used.
namespace byte_search {
const uint8_t* FindByteWords(const uint8_t* begin, const uint8_t* end, uint8_t value);
const uint8_t* FindBytesWords(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                              size_t count);
bool Sse2Available();
const uint8_t* FindByteSse2(const uint8_t* begin, const uint8_t* end, uint8_t value);
const uint8_t* FindBytesSse2(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                             size_t count);
const uint8_t* FindWordWords(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                             uint32_t value);
const uint8_t* FindWordSse2(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                            uint32_t value);
const uint8_t* FindWordAvx2(const uint8_t* begin, const uint8_t* end, uint32_t mask,
                            uint32_t value);
bool Avx2Available();
const uint8_t* FindByteAvx2(const uint8_t* begin, const uint8_t* end, uint8_t value);
const uint8_t* FindBytesAvx2(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                             size_t count);
}  // namespace byte_search

}  // namespace qvrc
