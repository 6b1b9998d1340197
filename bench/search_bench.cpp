// The scanner's byte search against a plain byte loop and against the C
// runtime's memchr, on the same block with the byte sought at its end, and
// its search for a longer needle against std::string_view::find; best of
// ROUNDS each, in GB/s, and the ratios of their times.
//
//   search_bench [MiB]     (default: 64)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench_common.h"
#include "read/byte_search.h"

namespace {

constexpr int ROUNDS = 7;

// Not inlined, so that the compiler sees a loop of its own and nothing more.
__attribute__((noinline)) const uint8_t* PlainLoop(const uint8_t* begin, const uint8_t* end,
                                                   uint8_t value) {
    while (begin < end && *begin != value) ++begin;
    return begin;
}

template <typename Search>
double Best(Search search, const std::vector<uint8_t>& block) {
    double best = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        double start = Now();
        size_t at = search();
        best = std::min(best, Now() - start);
        if (at != block.size() - 1 && at != block.size() - 8)
            std::abort();  // found the wrong place
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    std::vector<uint8_t> block(mib << 20);
    uint32_t state = 0x9E3779B9;
    for (uint8_t& b : block) {  // xorshift, never the byte sought
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        b = static_cast<uint8_t>(state % 255);
    }
    const uint8_t* begin = block.data();
    const uint8_t* end = begin + block.size();
    block.back() = 0xFF;
    double ours = Best([&] { return size_t(qvrc::FindByte(begin, end, 0xFF) - begin); }, block);
    double plain = Best([&] { return size_t(PlainLoop(begin, end, 0xFF) - begin); }, block);
    double runtime = Best(
        [&] {
            return size_t(static_cast<const uint8_t*>(std::memchr(begin, 0xFF, block.size())) -
                          begin);
        },
        block);
    const uint8_t needle[] = {0xFF, 1, 2, 3, 4, 5, 6, 7};
    std::memcpy(block.data() + block.size() - 8, needle, 8);
    std::string_view text(reinterpret_cast<const char*>(begin), block.size());
    std::string_view sought(reinterpret_cast<const char*>(needle), 8);
    double oursMany = Best([&] { return qvrc::Find(text, sought); }, block);
    double standard = Best([&] { return text.find(sought); }, block);

    auto rate = [&](double seconds) { return block.size() / seconds / 1e9; };
    std::printf("block: %zu MiB, best of %d\n", mib, ROUNDS);
    std::printf("one byte:  FindByte %.2f GB/s, plain loop %.2f GB/s, memchr %.2f GB/s\n",
                rate(ours), rate(plain), rate(runtime));
    std::printf("           time against the plain loop %.3f, against memchr %.3f\n", ours / plain,
                ours / runtime);
    std::printf("8 bytes:   Find %.2f GB/s, string_view::find %.2f GB/s, time ratio %.3f\n",
                rate(oursMany), rate(standard), oursMany / standard);
    return 0;
}
