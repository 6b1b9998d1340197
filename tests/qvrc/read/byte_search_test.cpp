// The one search routine and the many-literal search, against plain loops
// on random data. The data is drawn from few byte values, so that near
// misses and overlapping occurrences are common, and the searches start
// and end at every alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "read/byte_search.h"
#include "read/multi_search.h"
#include "read/pair_set.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sets the rules the fast searches must match: an empty needle is found at begin, and one that
// does not occur gives end. Comparing the bytes left with count keeps memcmp inside the data, even
// for a needle longer than it. In 5 bytes, a needle of 3 is tried at 0, 1 and 2.
const uint8_t* PlainFind(const uint8_t* begin, const uint8_t* end, const uint8_t* needle,
                         size_t count) {
    if (count == 0) return begin;
    for (const uint8_t* at = begin; end - at >= static_cast<ptrdiff_t>(count); ++at)
        if (std::memcmp(at, needle, count) == 0) return at;
    return end;
}

// Draws from the first `values` of 0xA0, 0xF5, 0x0A and 0x5F when values is 1 to 4: the remainder
// is multiplied by 0x55 first, then XORed with 0xA0. For example, 2 gives 0xAA, then 0x0A. A count
// of 0 would divide by zero.
Bytes RandomBytes(std::mt19937& random, size_t size, int values) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % values * 0x55 ^ 0xA0);
    return bytes;
}

using FindBytesFunction = const uint8_t* (*)(const uint8_t*, const uint8_t*, const uint8_t*,
                                             size_t);
using FindByteFunction = const uint8_t* (*)(const uint8_t*, const uint8_t*, uint8_t);

// One implementation of the byte search and its matching needle search, so that the same checks
// run over each pair.
struct Way {
    const char* name;
    FindByteFunction findByte;
    FindBytesFunction findBytes;
};

const Way WAYS[] = {
    {"words", qvrc::byte_search::FindByteWords, qvrc::byte_search::FindBytesWords},
    {"sse2", qvrc::byte_search::FindByteSse2, qvrc::byte_search::FindBytesSse2},
    {"avx2", qvrc::byte_search::FindByteAvx2, qvrc::byte_search::FindBytesAvx2},
    {"chosen", qvrc::FindByte, qvrc::FindBytes},
};

// The AVX2 way only where the processor has it.
bool Runs(const Way& way) {
    return std::string(way.name) != "avx2" || qvrc::byte_search::Avx2Available();
}

TEST(ByteSearchTest, FindsWhatAPlainLoopFinds) {
#if defined(__i386__) || defined(__x86_64__)
    ASSERT_TRUE(qvrc::byte_search::Sse2Available()) << "so that the sse2 way is the one tested";
#endif
    std::mt19937 random(2026);
    for (const Way& way : WAYS) {
        if (!Runs(way)) continue;
        SCOPED_TRACE(way.name);
        for (int round = 0; round < 3000; ++round) {
            Bytes data = RandomBytes(random, random() % 300, 1 + round % 4);
            size_t from = data.empty() ? 0 : random() % (data.size() + 1);
            const uint8_t* begin = data.data() + from;
            const uint8_t* end = data.data() + data.size();
            Bytes needle = RandomBytes(
                random, round % 7 == 0 ? 0 : 1 + random() % 70 % (1 + round % 9), 1 + round % 4);
            ASSERT_EQ(way.findBytes(begin, end, needle.data(), needle.size()),
                      PlainFind(begin, end, needle.data(), needle.size()))
                << "round " << round << ", size " << data.size() << ", from " << from << ", needle "
                << needle.size();
            uint8_t value = needle.empty() ? 0 : needle[0];
            ASSERT_EQ(way.findByte(begin, end, value), PlainFind(begin, end, &value, 1))
                << "round " << round;
        }
    }
}

TEST(ByteSearchTest, FindsAtEveryPlaceOfALongBlock) {
    Bytes data(4096, 0);
    const uint8_t needle[] = {0, 0, 7, 0};
    for (const Way& way : WAYS)
        for (size_t at = 0; Runs(way) && at + sizeof needle <= data.size(); at += 37) {
            SCOPED_TRACE(testing::Message() << way.name << " at " << at);
            std::memcpy(data.data() + at, needle, sizeof needle);
            const uint8_t* end = data.data() + data.size();
            EXPECT_EQ(way.findBytes(data.data(), end, needle, sizeof needle) - data.data(),
                      static_cast<ptrdiff_t>(at));
            EXPECT_EQ(way.findByte(data.data(), end, 7) - data.data(),
                      static_cast<ptrdiff_t>(at + 2));
            data[at + 2] = 0;
        }
}

// The words at every fourth byte from the start, whole before the end.
TEST(ByteSearchTest, FindWordFindsWhatAPlainLoopFinds) {
    using FindWordFunction = const uint8_t* (*)(const uint8_t*, const uint8_t*, uint32_t, uint32_t);
    const std::pair<const char*, FindWordFunction> ways[] = {
        {"words", qvrc::byte_search::FindWordWords},
        {"sse2", qvrc::byte_search::FindWordSse2},
        {"avx2", qvrc::byte_search::FindWordAvx2},
        {"chosen", qvrc::FindWord}};
    std::mt19937 random(31);
    for (auto [name, find] : ways) {
        if (std::string(name) == "avx2" && !qvrc::byte_search::Avx2Available()) continue;
        SCOPED_TRACE(name);
        for (int round = 0; round < 2000; ++round) {
            Bytes data = RandomBytes(random, random() % 200, 1 + round % 3);
            const uint8_t* begin = data.data() + (data.empty() ? 0 : random() % data.size());
            const uint8_t* end = data.data() + data.size();
            uint32_t mask = round % 2 ? 0xFFFFFFF0u : 0xFFFFFFFFu, value = random() & mask;
            if (end - begin >= 4 && round % 3 == 0) {  // one that is there
                const uint8_t* w = begin + (random() % ((end - begin) / 4)) * 4;
                value = (w[0] | w[1] << 8 | w[2] << 16 | uint32_t(w[3]) << 24) & mask;
            }
            const uint8_t* expected = begin;
            for (; end - expected >= 4; expected += 4) {
                uint32_t w = expected[0] | expected[1] << 8 | expected[2] << 16 |
                             uint32_t(expected[3]) << 24;
                if ((w & mask) == value) break;
            }
            ASSERT_EQ(find(begin, end, mask, value), expected) << "round " << round;
        }
    }
}

TEST(ByteSearchTest, TextFindAgreesWithTheStandardOne) {
    // The length is given because the text holds a NUL, where a plain literal would end. The first
    // string takes bytes 0 to 12, the NUL is 13, and the second starts at 14.
    const std::string text = std::string("GCC: (GNU) 12\0GCC: (GNU) 13", 27);
    struct Case {
        std::string needle;
        size_t from;
    };
    // The starts lie around the second match at 14: from 1 and 14 it is found, from 15 it is not.
    // An empty needle is found at 27, the very end, but not at 28.
    const Case cases[] = {
        {"GCC: (", 0}, {"GCC: (", 1}, {"GCC: (", 14}, {"GCC: (", 15}, {std::string("\0", 1), 0},
        {"13", 0},     {"14", 0},     {"", 0},        {"", 27},       {"", 28},
        {"3", 27},     {"x", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle + " from " + std::to_string(c.from));
        EXPECT_EQ(qvrc::Find(text, c.needle, c.from),
                  std::string_view(text).find(c.needle, c.from));
    }
}

// A block read from a file, NULs and high bytes too, searched in place.
TEST(ByteSearchTest, ViewIsTheBlockItselfAsText) {
    const Bytes block = {'a', 0, 0xFF, 'b'};
    std::string_view text = qvrc::View(block);
    EXPECT_EQ(static_cast<const void*>(text.data()), static_cast<const void*>(block.data()));
    EXPECT_EQ(text, std::string_view("a\0\xFF"
                                     "b",
                                     4));
    EXPECT_EQ(qvrc::Find(text,
                         "\xFF"
                         "b"),
              2u);
}

// Every occurrence of every literal, in the order the search reports them:
// by where they end, the longer first where two end at the same byte; in
// one search of the bytes or in parts. The later rounds start their
// literals with more bytes than the byte search takes, each two bytes long
// at least: passed by their first pairs.
TEST(MultiSearchTest, ReportsWhatSearchingForEachLiteralFinds) {
    std::mt19937 random(17);
    for (int round = 0; round < 600; ++round) {
        std::vector<Bytes> literals;
        qvrc::MultiSearch search;
        std::vector<size_t> numbers;
        bool pairs = round >= 300;
        int values = pairs ? 6 + round % 3 : 1 + round % 3;
        for (int i = 0; i < 1 + round % 20; ++i) {
            size_t size = (pairs ? 2 : 1) + random() % (1 + round % 8);
            literals.push_back(RandomBytes(random, size, values));
            numbers.push_back(search.Add(literals.back().data(), literals.back().size()));
        }
        search.Finish();
        Bytes data = RandomBytes(random, random() % 500, values);

        struct Hit {
            size_t end, size, literal;
            bool operator==(const Hit&) const = default;
        };
        std::vector<Hit> expected, got;
        for (size_t end = 1; end <= data.size(); ++end) {
            std::vector<Hit> here;
            for (size_t i = 0; i < literals.size(); ++i) {
                const Bytes& l = literals[i];
                bool seen = false;
                for (const Hit& h : here) seen |= h.literal == numbers[i];
                if (!seen && l.size() <= end &&
                    std::memcmp(data.data() + end - l.size(), l.data(), l.size()) == 0)
                    here.push_back({end, l.size(), numbers[i]});
            }
            std::sort(here.begin(), here.end(),
                      [](const Hit& a, const Hit& b) { return a.size > b.size; });
            expected.insert(expected.end(), here.begin(), here.end());
        }
        auto found = [&](size_t literal, size_t start) {
            size_t size = 0;
            for (size_t i = 0; i < literals.size(); ++i)
                if (numbers[i] == literal) size = literals[i].size();
            got.push_back({start + size, size, literal});
            return true;
        };
        search.Run(data.data(), data.size(), found, [] { return true; });
        ASSERT_EQ(got, expected) << "round " << round;
        // The same bytes in parts, as a file's windows come: what lies
        // across two parts is found as in one.
        got.clear();
        qvrc::MultiSearch::Part part;
        for (size_t at = 0; at < data.size();) {
            size_t size = std::min<size_t>(1 + random() % 9, data.size() - at);
            ASSERT_TRUE(search.RunPart(part, data.data() + at, size, found, [] { return true; }));
            at += size;
        }
        ASSERT_EQ(got, expected) << "round " << round << ", in parts";
    }
}

// Long runs of bytes that start no literal are passed at the byte search's
// pace, with few start bytes or many; a literal across the boundary of two
// checked chunks is still found whole.
TEST(MultiSearchTest, FindsLiteralsFarApartAndAcrossTheChecks) {
    const size_t chunk = qvrc::MultiSearch::CHECK_EVERY;
    const std::vector<size_t> places = {0, 17, chunk - 1, chunk + 5, 2 * chunk - 2, 3 * chunk - 3};
    for (const char* starts : {"Q", "QRSTUVW"}) {
        SCOPED_TRACE(starts);
        qvrc::MultiSearch search;
        for (const char* s = starts; *s; ++s) {
            const uint8_t literal[3] = {uint8_t(*s), 'V', 'R'};
            search.Add(literal, sizeof literal);
        }
        search.Finish();
        Bytes data(3 * chunk, 0);
        for (size_t at : places) data[at] = 'Q', data[at + 1] = 'V', data[at + 2] = 'R';
        std::vector<size_t> got;
        search.Run(
            data.data(), data.size(),
            [&](size_t, size_t start) { return got.push_back(start), true; }, [] { return true; });
        EXPECT_EQ(got, places);
    }
}

// Zeros match at every place, so the 64 bytes hold 62 + 63 = 125 hits, far more than the five
// after which the first callback says stop.
TEST(MultiSearchTest, TheSameLiteralTwiceIsOneAndTheSearchStopsWhenAsked) {
    qvrc::MultiSearch search;
    const uint8_t zeros[64] = {};
    EXPECT_EQ(search.Add(zeros, 3), 0u);
    EXPECT_EQ(search.Add(zeros, 2), 1u);
    EXPECT_EQ(search.Add(zeros, 3), 0u);
    search.Finish();
    EXPECT_EQ(search.LiteralCount(), 2u);
    size_t reports = 0;
    // The fifth report makes the callback return false, and no sixth may follow.
    search.Run(
        zeros, sizeof zeros, [&](size_t, size_t) { return ++reports < 5; }, [] { return true; });
    EXPECT_EQ(reports, 5u);
    // Bytes of 1 contain neither literal, so only the second callback can end this run. It says
    // yes once and then no, with three stretches of data to pass.
    Bytes many(3 * qvrc::MultiSearch::CHECK_EVERY, 1);
    size_t asked = 0;
    search.Run(
        many.data(), many.size(), [](size_t, size_t) { return true; }, [&] { return ++asked < 2; });
    EXPECT_EQ(asked, 2u) << "asked after each stretch until it said no";
}

}  // namespace

// The next pair of a set, through the nibble tables as against the set
// alone: the same place for sets of the marks' size and for sets too large
// for the tables, in data of few byte values (where pairs and the pairs
// the tables let through are common) and of all, up to its last byte.
TEST(PairSetTest, TablesFindWhatTheSetAloneFinds) {
    std::mt19937 random(23);
    for (int round = 0; round < 400; ++round) {
        qvrc::PairSet set;
        int values = round % 2 ? 256 : 4 + round % 5;
        size_t pairs = round % 4 == 3 ? 4000 : 1 + round % 40;
        for (size_t i = 0; i < pairs; ++i) {
            Bytes pair = RandomBytes(random, 2, values);
            set.Add(pair[0], pair[1]);
        }
        set.Finish();
        EXPECT_EQ(set.Filtered(), pairs < 4000) << "round " << round;
        Bytes data = RandomBytes(random, 1 + random() % 300, values);
        const uint8_t* last = data.data() + data.size() - 1;
        for (const uint8_t* at = data.data(); at <= last;) {
            const uint8_t* words = set.NextByWords(at, last);
            ASSERT_EQ(set.Next(at, last), words) << "round " << round;
            ASSERT_TRUE(words == last || set.Has(words[0], words[1]));
            at = words + 1;
        }
    }
}
