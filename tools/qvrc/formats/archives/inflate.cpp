// Deflate decoding after RFC 1951: stored, fixed and dynamic Huffman
// blocks, with canonical codes decoded a bit at a time (the streams read
// here are small, and only their first bytes are wanted).
#include "formats/archives/inflate.h"

#include <array>

namespace qvrc {
namespace {

// Decodes deflate data into a byte vector that stops growing at the caller's limit. Both entry
// points use a fresh Inflater for a single Run, which reads each block's header and hands the
// block to Stored, Fixed or Dynamic; the last two build a pair of Huffman tables and share Codes.
// One bit reader and one output vector serve the whole stream, so a block starts at the bit where
// the last one stopped and may copy from earlier blocks. A false return ends the decoding, with
// the bytes so far kept and the result left at Damaged.
constexpr int MAX_BITS = 15;
constexpr int LITERAL_CODES = 288, DISTANCE_CODES = 30, LENGTH_CODE_CODES = 19;
constexpr int END_OF_BLOCK = 256, FIRST_LENGTH = 257;

// Lengths and distances: a base, and the extra bits read after the code.
constexpr std::array<uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DISTANCE_EXTRA = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives its code-length code's lengths.
constexpr std::array<uint8_t, LENGTH_CODE_CODES> LENGTH_CODE_ORDER = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Bits {
public:
    Bits(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // `count` bits, the first read lowest; false past the end.
    bool Take(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= size_) return false;
            value |= uint32_t(data_[at_] >> bit_ & 1) << i;
            if (++bit_ == 8) bit_ = 0, ++at_;
        }
        return true;
    }
    void Align() {
        // At a byte boundary nothing moves, so no whole byte is lost.
        if (bit_) bit_ = 0, ++at_;
    }
    // Ignores the bit position, so it gives whole bytes only after Align.
    bool Byte(uint8_t& byte) {
        if (at_ >= size_) return false;
        byte = data_[at_++];
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
    int bit_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
    std::array<uint16_t, MAX_BITS + 1> count{};
    std::array<uint16_t, LITERAL_CODES> symbol{};
};

// False when the lengths ask for more codes than their bits hold.
bool Build(Huffman& code, const uint8_t* lengths, int symbols) {
    code.count.fill(0);
    for (int s = 0; s < symbols; ++s) ++code.count[lengths[s]];
    // Codes still free at this length: doubled for each added bit, less those used. Three codes of
    // length 1 give 2 - 3 = -1 and fail. Codes left over pass, and Decode answers -1 for them.
    int left = 1;
    for (int length = 1; length <= MAX_BITS; ++length) {
        left = (left << 1) - code.count[length];
        if (left < 0) return false;
    }
    // Where each length's symbols start in the table. Lengths 2, 1, 3, 3 for symbols 0 to 3 give
    // starts 0, 1, 2 and the order 1, 0, 2, 3. Length 0 marks an unused symbol and gets no place.
    std::array<uint16_t, MAX_BITS + 1> next{};
    for (int length = 1; length < MAX_BITS; ++length)
        next[length + 1] = next[length] + code.count[length];
    for (int s = 0; s < symbols; ++s)
        if (lengths[s]) code.symbol[next[lengths[s]]++] = static_cast<uint16_t>(s);
    return true;
}

// The next symbol, or -1 when the bits run out or make no code.
int Decode(Bits& bits, const Huffman& code) {
    // `first` is the lowest code of the current length and `index` the number of symbols with
    // shorter codes. With lengths 2, 1, 3, 3, the bits 1, 1, 0 miss at length 1 (1 - 0 is not
    // below 1) and at length 2 (3 - 2 is not below 1), then give 6 - 6 = 0 at length 3, which is
    // table entry 2, symbol 2.
    int value = 0, first = 0, index = 0;
    for (int length = 1; length <= MAX_BITS; ++length) {
        uint32_t bit;
        if (!bits.Take(1, bit)) return -1;
        value |= static_cast<int>(bit);
        int count = code.count[length];
        if (value - first < count) return code.symbol[index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

class Inflater {
public:
    Inflater(const uint8_t* data, size_t size, size_t limit) : bits_(data, size), limit_(limit) {}
    Inflated Run();

private:
    bool Stored();
    bool Codes(const Huffman& literals, const Huffman& distances);
    bool Fixed();
    bool Dynamic();
    bool Full() const { return out_.bytes.size() >= limit_; }

    Bits bits_;
    size_t limit_;
    Inflated out_;
};

bool Inflater::Stored() {
    bits_.Align();
    uint8_t b[4];
    for (uint8_t& byte : b)
        if (!bits_.Byte(byte)) return false;
    unsigned length = b[0] | b[1] << 8, check = b[2] | b[3] << 8;
    // The length is followed by its complement, so length 5 needs the check 0xFFFA.
    if ((length ^ 0xFFFF) != check) return false;
    for (unsigned i = 0; i < length && !Full(); ++i) {
        uint8_t byte;
        if (!bits_.Byte(byte)) return false;
        out_.bytes.push_back(byte);
    }
    return true;
}

bool Inflater::Codes(const Huffman& literals, const Huffman& distances) {
    // Reaching the limit also returns true, with the reader left inside the block; Run tells the
    // two cases apart.
    while (!Full()) {
        int symbol = Decode(bits_, literals);
        if (symbol < 0) return false;
        if (symbol == END_OF_BLOCK) return true;
        if (symbol < END_OF_BLOCK) {
            out_.bytes.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        size_t index = static_cast<size_t>(symbol - FIRST_LENGTH);
        uint32_t extra, distanceExtra;
        // The fixed code has codes for symbols 286 and 287, which have no length; the index test
        // refuses them before the tables are read. Symbol 266 is index 9: base 13 and one extra
        // bit, so 13 or 14.
        if (index >= LENGTH_BASE.size() || !bits_.Take(LENGTH_EXTRA[index], extra)) return false;
        size_t length = LENGTH_BASE[index] + extra;
        int distanceCode = Decode(bits_, distances);
        if (distanceCode < 0 || distanceCode >= DISTANCE_CODES ||
            !bits_.Take(DISTANCE_EXTRA[distanceCode], distanceExtra))
            return false;
        size_t distance = DISTANCE_BASE[distanceCode] + distanceExtra;
        if (distance > out_.bytes.size()) return false;
        // Copied byte by byte because the source may overlap what is being written: distance 1 and
        // length 5 repeat the last byte five times.
        for (size_t i = 0; i < length && !Full(); ++i)
            out_.bytes.push_back(out_.bytes[out_.bytes.size() - distance]);
    }
    return true;
}

bool Inflater::Fixed() {
    std::array<uint8_t, LITERAL_CODES> lengths{};
    for (int s = 0; s < LITERAL_CODES; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    Huffman literals, distances;
    // The result needs no test: these constant lengths fill the code space exactly, and the 30
    // distance codes below fit in the 32 of five bits.
    Build(literals, lengths.data(), LITERAL_CODES);
    lengths.fill(5);
    Build(distances, lengths.data(), DISTANCE_CODES);
    return Codes(literals, distances);
}

bool Inflater::Dynamic() {
    uint32_t literalCount, distanceCount, lengthCodeCount;
    if (!bits_.Take(5, literalCount) || !bits_.Take(5, distanceCount) ||
        !bits_.Take(4, lengthCodeCount))
        return false;
    literalCount += 257, distanceCount += 1, lengthCodeCount += 4;
    // Also keeps the two counts together within `lengths`: at most 286 + 30 = 316 of 318 entries.
    if (literalCount > 286 || distanceCount > DISTANCE_CODES) return false;
    std::array<uint8_t, LITERAL_CODES + DISTANCE_CODES> lengths{};
    for (uint32_t i = 0; i < lengthCodeCount; ++i) {
        uint32_t length;
        if (!bits_.Take(3, length)) return false;
        // Lengths the block does not give stay zero, so those symbols have no code.
        lengths[LENGTH_CODE_ORDER[i]] = static_cast<uint8_t>(length);
    }
    Huffman lengthCode;
    if (!Build(lengthCode, lengths.data(), LENGTH_CODE_CODES)) return false;
    lengths.fill(0);
    // Literal and distance lengths form one sequence, so a repeat may run from the first table
    // into the second.
    for (uint32_t at = 0; at < literalCount + distanceCount;) {
        int symbol = Decode(bits_, lengthCode);
        uint32_t repeat = 0;
        uint8_t value = 0;
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[at++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == 16) {
            // Symbol 16 repeats the previous length 3 to 6 times, so it cannot come first; 17
            // gives 3 to 10 zeros and 18 gives 11 to 138.
            if (at == 0 || !bits_.Take(2, repeat)) return false;
            value = lengths[at - 1], repeat += 3;
        } else if (symbol == 17) {
            if (!bits_.Take(3, repeat)) return false;
            repeat += 3;
        } else if (!bits_.Take(7, repeat)) {
            return false;
        } else {
            repeat += 11;
        }
        if (at + repeat > literalCount + distanceCount) return false;
        while (repeat--) lengths[at++] = value;
    }
    Huffman literals, distances;
    // Without a code for the end of block, the block could never end.
    return lengths[END_OF_BLOCK] != 0 && Build(literals, lengths.data(), literalCount) &&
           Build(distances, lengths.data() + literalCount, distanceCount) &&
           Codes(literals, distances);
}

Inflated Inflater::Run() {
    for (uint32_t last = 0; !last;) {
        uint32_t type;
        if (!bits_.Take(1, last) || !bits_.Take(2, type)) return out_;
        bool fine = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : false;
        // Asked before going on, since a block cut off at the limit also returns true and the next
        // header would be read from its middle.
        if (Full()) return out_.end = InflateEnd::Limit, out_;
        if (!fine) return out_;
    }
    out_.end = InflateEnd::Finished;
    return out_;
}

}  // namespace

Inflated Inflate(const uint8_t* data, size_t size, size_t limit) {
    return Inflater(data, size, limit).Run();
}

Inflated InflateZlib(const std::vector<uint8_t>& data, size_t limit) {
    constexpr uint8_t DEFLATE = 8, METHOD_MASK = 0x0F, PRESET_DICTIONARY = 0x20;
    constexpr unsigned HEADER_CHECK = 31;
    // The two bytes, read big-endian, must divide by 31: 0x78 0x9C is 30876, or 31 times 996. A
    // refused header gives no bytes and Damaged.
    if (data.size() < 2 || (data[0] & METHOD_MASK) != DEFLATE || (data[0] >> 4) > 7 ||
        (data[1] & PRESET_DICTIONARY) || (data[0] << 8 | data[1]) % HEADER_CHECK != 0)
        return {};
    return Inflate(data.data() + 2, data.size() - 2, limit);
}

}  // namespace qvrc
