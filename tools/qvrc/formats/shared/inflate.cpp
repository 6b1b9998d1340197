#include "formats/shared/inflate.h"

#include <algorithm>
#include <vector>

#include "formats/shared/crc32.h"

namespace qvrc {
namespace {

constexpr int MAX_CODE_BITS = 15;
constexpr size_t READ_CHUNK = 64 * 1024;
constexpr uint64_t WINDOW = 32 * 1024;  // the farthest a match reaches back
constexpr uint64_t CHECK_EVERY = 64 * 1024;
constexpr int LITERAL_CODES = 288, DISTANCE_CODES = 32, LENGTH_CODES = 19;
constexpr int END_OF_BLOCK = 256, FIRST_LENGTH = 257, LAST_LENGTH = 285, LAST_DISTANCE = 29;
constexpr int STORED = 0, FIXED = 1, DYNAMIC = 2;

const uint16_t LENGTH_BASE[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LENGTH_EXTRA[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DISTANCE_BASE[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DISTANCE_EXTRA[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths' own code.
const uint8_t LENGTH_ORDER[LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// The stream's bits, lowest first, read ahead from the file in chunks.
class BitReader {
public:
    BitReader(Reader& file, uint64_t start, uint64_t limit) : file_(file), next_(start) {
        uint64_t available = start < file.Size() ? file.Size() - start : 0;
        stop_ = start + std::min(limit, available);
    }

    // The next `count` bits (up to 32), zeros past the end of the input.
    uint32_t Peek(int count) {
        if (held_ < count)
            while (held_ <= 56 && Fetch()) {
            }
        return static_cast<uint32_t>(bits_ & ((uint64_t(1) << count) - 1));
    }
    // Drops `count` bits; false when the input holds fewer.
    bool Drop(int count) {
        Peek(count);
        if (held_ < count) return false;
        bits_ >>= count;
        held_ -= count;
        return true;
    }
    bool Take(int count, uint32_t& value) {
        value = Peek(count);
        return Drop(count);
    }
    void ToByte() { Drop(held_ % 8); }
    // The offset just past the last byte a bit was taken from.
    uint64_t Offset() const { return next_ - held_ / 8; }

private:
    bool Fetch() {
        if (at_ == chunk_.size()) {
            if (next_ >= stop_) return false;
            size_t want = static_cast<size_t>(std::min<uint64_t>(READ_CHUNK, stop_ - next_));
            chunk_ = file_.Block(next_, want);
            at_ = 0;
            if (chunk_.empty()) return false;
        }
        bits_ |= uint64_t(chunk_[at_++]) << held_;
        held_ += 8;
        ++next_;
        return true;
    }

    Reader& file_;
    uint64_t next_, stop_ = 0;
    std::vector<uint8_t> chunk_;
    size_t at_ = 0;
    uint64_t bits_ = 0;
    int held_ = 0;
};

// Whether a code may leave codes unused: the code lengths' own may not; a
// block's literal and distance codes only when one code of one bit is all
// they have (as zlib decodes them).
enum class Completeness { Whole, OneMayStandAlone };

// A canonical Huffman code: the codes of up to FAST_BITS bits in one table
// indexed by the next bits (the symbol and the code's length, 0 where no
// such code starts), the longer ones decoded a bit at a time from the
// counts of codes of each length and the symbols in code order.
class Huffman {
public:
    // False for lengths that over-fill the code, or leave it short where
    // that is not allowed.
    bool Build(const uint8_t* lengths, int count, Completeness completeness) {
        std::fill(std::begin(perLength_), std::end(perLength_), 0);
        for (int i = 0; i < count; ++i) ++perLength_[lengths[i]];
        perLength_[0] = 0;
        int left = 1, longest = 0;
        for (int bits = 1; bits <= MAX_CODE_BITS; ++bits) {
            left = left * 2 - perLength_[bits];
            if (left < 0) return false;
            if (perLength_[bits]) longest = bits;
        }
        bool single = completeness == Completeness::OneMayStandAlone && longest == 1;
        if (left > 0 && longest > 0 && !single) return false;
        uint16_t offsets[MAX_CODE_BITS + 2] = {};
        for (int bits = 1; bits <= MAX_CODE_BITS; ++bits)
            offsets[bits + 1] = static_cast<uint16_t>(offsets[bits] + perLength_[bits]);
        for (int symbol = 0; symbol < count; ++symbol)
            if (lengths[symbol])
                symbols_[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
        FillFast(lengths, count);
        return true;
    }
    // The next symbol, or -1 for bits that start no code or run past the input.
    int Decode(BitReader& in) const {
        uint16_t entry = fast_[in.Peek(FAST_BITS)];
        if (entry != 0) return in.Drop(entry & 0xF) ? entry >> 4 : -1;
        return DecodeSlowly(in);
    }

private:
    static constexpr int FAST_BITS = 10;

    void FillFast(const uint8_t* lengths, int count) {
        std::fill(std::begin(fast_), std::end(fast_), 0);
        uint32_t next[MAX_CODE_BITS + 1] = {};
        for (int bits = 1, code = 0; bits <= MAX_CODE_BITS; ++bits) {
            code = (code + perLength_[bits - 1]) << 1;
            next[bits] = code;
        }
        for (int symbol = 0; symbol < count; ++symbol) {
            int bits = lengths[symbol];
            if (bits == 0) continue;
            uint32_t code = next[bits]++;
            if (bits > FAST_BITS) continue;
            uint32_t reversed = 0;  // the stream holds a code's first bit lowest
            for (int b = 0; b < bits; ++b) reversed |= (code >> b & 1) << (bits - 1 - b);
            for (uint32_t i = reversed; i < (1u << FAST_BITS); i += 1u << bits)
                fast_[i] = static_cast<uint16_t>(symbol << 4 | bits);
        }
    }
    int DecodeSlowly(BitReader& in) const {
        int code = 0, first = 0, index = 0;
        for (int bits = 1; bits <= MAX_CODE_BITS; ++bits) {
            uint32_t bit;
            if (!in.Take(1, bit)) return -1;
            code |= int(bit);
            int count = perLength_[bits];
            if (code - first < count) return symbols_[index + code - first];
            index += count, first = (first + count) << 1, code <<= 1;
        }
        return -1;
    }

    int perLength_[MAX_CODE_BITS + 1] = {};
    uint16_t symbols_[LITERAL_CODES + DISTANCE_CODES] = {};
    uint16_t fast_[1 << FAST_BITS] = {};
};

// The output, as far as matches need it, with its count and CRC; and,
// when asked, its first bytes, up to a limit.
class Output {
public:
    Output(std::vector<uint8_t>* kept = nullptr, size_t keepLimit = 0)
        : kept_(kept), keepLimit_(keepLimit) {}

    void Put(uint8_t byte) {
        window_[produced_++ % WINDOW] = byte;
        crc_.Add(byte);
        if (kept_ && kept_->size() < keepLimit_) kept_->push_back(byte);
    }
    bool Copy(uint32_t length, uint32_t distance) {
        if (distance > produced_ || distance > WINDOW) return false;
        for (uint32_t i = 0; i < length && !Full(); ++i)
            Put(window_[(produced_ - distance) % WINDOW]);
        return true;
    }
    // The bytes asked for are all there: decoding further is no use.
    bool Full() const { return kept_ && kept_->size() >= keepLimit_; }
    uint64_t Produced() const { return produced_; }
    uint32_t Crc() const { return crc_.Value(); }

private:
    std::vector<uint8_t>* kept_;
    size_t keepLimit_;
    std::vector<uint8_t> window_ = std::vector<uint8_t>(WINDOW);
    uint64_t produced_ = 0;
    Crc32Stream crc_;
};

struct Codes {
    Huffman literals, distances;
};

// The fixed codes of RFC 1951, built once.
const Codes& FixedCodes() {
    static const Codes fixed = [] {
        Codes codes;
        uint8_t lengths[LITERAL_CODES];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + LITERAL_CODES, 8);
        uint8_t distances[DISTANCE_CODES];
        std::fill(distances, distances + DISTANCE_CODES, 5);
        codes.literals.Build(lengths, LITERAL_CODES, Completeness::Whole);
        codes.distances.Build(distances, DISTANCE_CODES, Completeness::Whole);
        return codes;
    }();
    return fixed;
}

// The code lengths of a dynamic block, coded by a code of their own.
bool DynamicCodes(BitReader& in, Codes& codes) {
    uint32_t literalCount, distanceCount, lengthCount;
    if (!in.Take(5, literalCount) || !in.Take(5, distanceCount) || !in.Take(4, lengthCount))
        return false;
    literalCount += 257, distanceCount += 1, lengthCount += 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    uint8_t lengthLengths[LENGTH_CODES] = {};
    for (uint32_t i = 0; i < lengthCount; ++i) {
        uint32_t bits;
        if (!in.Take(3, bits)) return false;
        lengthLengths[LENGTH_ORDER[i]] = static_cast<uint8_t>(bits);
    }
    Huffman lengthCode;
    if (!lengthCode.Build(lengthLengths, LENGTH_CODES, Completeness::Whole)) return false;
    uint8_t lengths[LITERAL_CODES + DISTANCE_CODES] = {};
    for (uint32_t at = 0; at < literalCount + distanceCount;) {
        int symbol = lengthCode.Decode(in);
        uint32_t repeat = 1, extra = 0;
        uint8_t value = 0;
        if (symbol < 0) return false;
        if (symbol < 16) {
            value = static_cast<uint8_t>(symbol);
        } else if (symbol == 16) {
            if (at == 0 || !in.Take(2, extra)) return false;
            value = lengths[at - 1], repeat = 3 + extra;
        } else if (!in.Take(symbol == 17 ? 3 : 7, extra)) {
            return false;
        } else {
            repeat = (symbol == 17 ? 3 : 11) + extra;
        }
        if (at + repeat > literalCount + distanceCount) return false;
        std::fill(lengths + at, lengths + at + repeat, value);
        at += repeat;
    }
    if (lengths[END_OF_BLOCK] == 0) return false;
    return codes.literals.Build(lengths, static_cast<int>(literalCount),
                                Completeness::OneMayStandAlone) &&
           codes.distances.Build(lengths + literalCount, static_cast<int>(distanceCount),
                                 Completeness::OneMayStandAlone);
}

bool StoredBlock(BitReader& in, Output& out) {
    in.ToByte();
    uint32_t length, complement;
    if (!in.Take(16, length) || !in.Take(16, complement) || (length ^ 0xFFFF) != complement)
        return false;
    for (uint32_t i = 0; i < length && !out.Full(); ++i) {
        uint32_t byte;
        if (!in.Take(8, byte)) return false;
        out.Put(static_cast<uint8_t>(byte));
    }
    return true;
}

bool CodedBlock(BitReader& in, const Codes& codes, Output& out, const std::function<bool()>& goOn) {
    for (uint64_t checked = out.Produced(); !out.Full();) {
        int symbol = codes.literals.Decode(in);
        if (symbol < 0) return false;
        if (symbol < END_OF_BLOCK) {
            out.Put(static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == END_OF_BLOCK) return true;
        if (symbol > LAST_LENGTH) return false;
        uint32_t extra, length, distanceExtra;
        int index = symbol - FIRST_LENGTH;
        if (!in.Take(LENGTH_EXTRA[index], extra)) return false;
        length = LENGTH_BASE[index] + extra;
        int distance = codes.distances.Decode(in);
        if (distance < 0 || distance > LAST_DISTANCE ||
            !in.Take(DISTANCE_EXTRA[distance], distanceExtra) ||
            !out.Copy(length, DISTANCE_BASE[distance] + distanceExtra))
            return false;
        if (out.Produced() - checked >= CHECK_EVERY) {
            if (!goOn()) return false;
            checked = out.Produced();
        }
    }
    return true;
}

// Every block to the final one, or until the output holds what was asked
// for; false at the first fault, or when `goOn()` says no.
bool Blocks(BitReader& in, Output& out, const std::function<bool()>& goOn) {
    for (uint32_t last = 0; !last && !out.Full();) {
        uint32_t type;
        if (!in.Take(1, last) || !in.Take(2, type)) return false;
        Codes dynamic;
        bool good = type == STORED  ? StoredBlock(in, out)
                    : type == FIXED ? CodedBlock(in, FixedCodes(), out, goOn)
                    : type == DYNAMIC
                        ? DynamicCodes(in, dynamic) && CodedBlock(in, dynamic, out, goOn)
                        : false;
        if (!good || !goOn()) return false;
    }
    return true;
}

}  // namespace

InflateResult Inflate(Reader& file, uint64_t start, uint64_t limit,
                      const std::function<bool()>& goOn) {
    BitReader in(file, start, limit);
    Output out;
    if (!Blocks(in, out, goOn)) return {};
    return {true, in.Offset(), out.Produced(), out.Crc()};
}

Inflated Inflate(const uint8_t* data, size_t size, size_t limit) {
    MemorySource source(data, size);
    Reader file(source);
    BitReader in(file, 0, size);
    Inflated inflated;
    Output out(&inflated.bytes, limit);
    bool good = Blocks(in, out, [] { return true; });
    inflated.end = out.Full() ? InflateEnd::Limit
                   : good     ? InflateEnd::Finished
                              : InflateEnd::Damaged;
    return inflated;
}

Inflated InflateZlib(const std::vector<uint8_t>& data, size_t limit) {
    constexpr uint8_t DEFLATE = 8, METHOD_MASK = 0x0F, PRESET_DICTIONARY = 0x20;
    constexpr unsigned WINDOW_LOG_MAX = 7, HEADER_CHECK = 31;
    if (data.size() < 2 || (data[0] & METHOD_MASK) != DEFLATE || (data[0] >> 4) > WINDOW_LOG_MAX ||
        (data[1] & PRESET_DICTIONARY) || (data[0] << 8 | data[1]) % HEADER_CHECK != 0)
        return {};
    return Inflate(data.data() + 2, data.size() - 2, limit);
}

}  // namespace qvrc
