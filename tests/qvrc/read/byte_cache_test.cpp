// The scan's byte cache: what it gives is the source's bytes, and each
// byte of the source is read from it once at most: a small file in one
// read, a large one in windows the parsers and the entropy pass share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "built_fixtures.h"
#include "core/scan.h"
#include "read/byte_cache.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Memory that counts what is read from it, and fails from `failAt` on.
class CountingSource : public qvrc::MemorySource {
public:
    explicit CountingSource(const Bytes& bytes, uint64_t failAt = UINT64_MAX)
        : MemorySource(bytes), failAt_(failAt) {}
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        ++reads;
        if (offset >= failAt_) return 0;
        size_t got =
            MemorySource::ReadAt(offset, buffer, std::min<uint64_t>(count, failAt_ - offset));
        bytesRead += got;
        return got;
    }
    size_t reads = 0;
    uint64_t bytesRead = 0;

private:
    uint64_t failAt_;
};

Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Reads of every size at random places give the source's bytes.
void ExpectSameBytes(qvrc::ByteSource& cache, const Bytes& bytes, std::mt19937& random, int reads,
                     size_t largest = 3 << 20) {
    for (int i = 0; i < reads; ++i) {
        uint64_t offset = random() % (bytes.size() + 10);
        size_t count = i % 10 == 0 ? random() % largest : random() % 300;
        Bytes got(count, 0xCC);
        size_t n = cache.ReadAt(offset, got.data(), count);
        size_t expected =
            offset >= bytes.size() ? 0 : std::min<size_t>(count, bytes.size() - offset);
        ASSERT_EQ(n, expected) << "at " << offset << " for " << count;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin() + offset))
            << "at " << offset;
    }
}

TEST(ByteCacheTest, ASmallFileIsReadInOneRead) {
    Bytes bytes = RandomBytes(qvrc::WHOLE_READ_MAX, 1);
    CountingSource source(bytes);
    qvrc::ByteCache cache(source);
    std::mt19937 random(2);
    ExpectSameBytes(cache, bytes, random, 500);
    cache.KeepNoMore();
    ExpectSameBytes(cache, bytes, random, 100);
    EXPECT_EQ(source.reads, 1u);
    EXPECT_EQ(source.bytesRead, bytes.size());
}

// Without a pass over every byte to follow, a small file is read as a
// large one is: only the windows asked for, each once; and what is held
// is shown in place.
TEST(ByteCacheTest, WithoutAPassASmallFileIsReadInTheWindowsAskedFor) {
    Bytes bytes = RandomBytes(qvrc::WHOLE_READ_MAX / 2, 7);
    CountingSource source(bytes);
    qvrc::ByteCache cache(source, false);
    std::mt19937 random(8);
    Bytes got(100);
    for (uint64_t at : {uint64_t(10), uint64_t(20), uint64_t(bytes.size() - 100), uint64_t(30)}) {
        ASSERT_EQ(cache.ReadAt(at, got.data(), got.size()), got.size());
        ASSERT_EQ(std::memcmp(got.data(), bytes.data() + at, got.size()), 0) << "at " << at;
    }
    EXPECT_EQ(source.reads, 2u) << "the first window and the last";
    EXPECT_EQ(source.bytesRead, 2 * qvrc::CACHE_WINDOW);
    qvrc::ByteView held = cache.View(40, 8);
    ASSERT_NE(held.data, nullptr);
    EXPECT_EQ(held.size, qvrc::CACHE_WINDOW - 40) << "to the end of its window";
    EXPECT_EQ(std::memcmp(held.data, bytes.data() + 40, held.size), 0);
    EXPECT_EQ(cache.View(qvrc::CACHE_WINDOW - 4, 8).data, nullptr) << "across two windows";
    ExpectSameBytes(cache, bytes, random, 200);
    cache.KeepNoMore();
    ExpectSameBytes(cache, bytes, random, 100);
}

TEST(ByteCacheTest, ALargeFileIsReadOnceInWindowsThatThePassShares) {
    Bytes bytes = RandomBytes(qvrc::WHOLE_READ_MAX + 3 * qvrc::CACHE_WINDOW + 17, 3);
    CountingSource source(bytes);
    qvrc::ByteCache cache(source);
    std::mt19937 random(4);
    ExpectSameBytes(cache, bytes, random, 100, 128 << 10);  // the parsers
    uint64_t parsed = source.bytesRead;
    EXPECT_LT(parsed, bytes.size());
    cache.KeepNoMore();
    Bytes block(1 << 20);  // the pass: every byte, in blocks
    for (uint64_t at = 0; at < bytes.size(); at += block.size()) {
        size_t n = cache.ReadAt(at, block.data(), block.size());
        ASSERT_EQ(n, std::min<uint64_t>(block.size(), bytes.size() - at));
        ASSERT_EQ(std::memcmp(block.data(), bytes.data() + at, n), 0) << "at " << at;
    }
    EXPECT_EQ(source.bytesRead, bytes.size()) << "each byte once, " << parsed << " by the parsers";
}

TEST(ByteCacheTest, AFailedReadGivesWhatCameBeforeIt) {
    for (uint64_t size : {uint64_t(100000), qvrc::WHOLE_READ_MAX * 2}) {
        Bytes bytes = RandomBytes(static_cast<size_t>(size), 5);
        uint64_t failAt = size / 2 + 3;
        CountingSource source(bytes, failAt);
        qvrc::ByteCache cache(source);
        for (bool keeping : {true, false}) {
            SCOPED_TRACE(testing::Message() << size << (keeping ? " keeping" : " passing"));
            if (!keeping) cache.KeepNoMore();
            Bytes got(1000);
            EXPECT_EQ(cache.ReadAt(failAt - 10, got.data(), got.size()), 10u);
            EXPECT_EQ(std::memcmp(got.data(), bytes.data() + failAt - 10, 10), 0);
            EXPECT_EQ(cache.ReadAt(failAt + 5, got.data(), got.size()), 0u);
            EXPECT_EQ(cache.ReadAt(10, got.data(), got.size()), got.size());
        }
    }
}

// A whole scan with entropy of a program with a large overlay: the
// parsers' reads and the pass's together read each byte once at most.
TEST(ByteCacheTest, AScanWithEntropyReadsEachByteOnceAtMost) {
    Bytes bytes = RequiredFixture("pe/mingw64.dll");
    ASSERT_FALSE(bytes.empty());
    Bytes overlay = RandomBytes(3 * qvrc::WHOLE_READ_MAX, 6);
    bytes.insert(bytes.end(), overlay.begin(), overlay.end());
    qvrc::ScanOptions options;
    for (bool entropy : {false, true}) {
        SCOPED_TRACE(entropy ? "with entropy" : "without");
        options.showEntropy = entropy;
        CountingSource source(bytes);
        std::string text = qvrc::ScanSource(source, "test", options).text;
        EXPECT_NE(text.find("PE32+"), std::string::npos) << text;
        EXPECT_LE(source.bytesRead, bytes.size());
        if (!entropy) {
            EXPECT_LT(source.bytesRead, bytes.size() / 10) << "the headers, not the overlay";
        }
    }
}

}  // namespace
