// Compressed streams known by their frame headers: Zstandard, LZ4 and the
// headerless-looking .lzma ("LZMA alone") format.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Zstandard frame: magic, frame header descriptor, then the optional fields.
constexpr uint32_t ZSTD_MAGIC = 0xFD2FB528;
constexpr uint32_t ZSTD_SKIPPABLE_FIRST = 0x184D2A50, ZSTD_SKIPPABLE_LAST = 0x184D2A5F;
struct ZstdFrameHead {
    Le32 magic;
    uint8_t descriptor;  // which optional fields follow, and their widths
};
static_assert(sizeof(ZstdFrameHead) == 5);
struct ZstdSkippableHead {
    Le32 magic, size;  // the skipped bytes follow
};
static_assert(sizeof(ZstdSkippableHead) == 8);
constexpr uint8_t ZSTD_SINGLE_SEGMENT = 0x20, ZSTD_CHECKSUM = 0x04, ZSTD_RESERVED = 0x08;

// LZ4 frame: magic, FLG and BD bytes, the optional content size.
constexpr uint32_t LZ4_MAGIC = 0x184D2204;  // the legacy format is a row
struct Lz4FrameHead {
    Le32 magic;
    uint8_t flags, blockDescriptor;  // FLG and BD
    Le64 contentSize;                // present only when FLG says so
};
static_assert(sizeof(Lz4FrameHead) == 14 && offsetof(Lz4FrameHead, contentSize) == 6);
constexpr uint8_t LZ4_VERSION_MASK = 0xC0, LZ4_VERSION_1 = 0x40;
constexpr uint8_t LZ4_BLOCK_CHECKSUM = 0x10, LZ4_HAS_CONTENT_SIZE = 0x08,
                  LZ4_CONTENT_CHECKSUM = 0x04;

// LZMA alone: properties byte, dictionary size, uncompressed size; the range
// coder's first byte is always zero.
struct LzmaHeader {
    uint8_t properties;
    Le32 dictionary;
    Le64 size;
};
struct LzmaStart {  // the header and the range coder's first bytes
    LzmaHeader header;
    uint8_t coderZero;
    Be32 code;
};
static_assert(sizeof(LzmaHeader) == 13 && offsetof(LzmaHeader, size) == 5);
static_assert(offsetof(LzmaStart, code) == 14 && sizeof(LzmaStart) == 18);
constexpr uint64_t LZMA_HEADER = sizeof(LzmaHeader);
constexpr uint8_t LZMA_PROPERTIES_LIMIT = 9 * 5 * 5;
constexpr uint64_t LZMA_UNKNOWN_SIZE = ~0ull;
constexpr uint64_t LZMA_SIZE_LIMIT = 1ull << 50;  // more is not a real stream
// LZMA grows incompressible data by a small fraction at most.
constexpr uint64_t LZMA_GROWTH_DIVISOR = 8, LZMA_GROWTH_SLACK = 64;
// The range decoder starts with the full range; the first symbol of every
// stream is a literal, whose "match" bit (probability one half) decodes
// as 0 only while the first code word lies below half of it.
constexpr uint32_t LZMA_FIRST_LITERAL_BELOW = (0xFFFFFFFFu >> 11) * 1024;
constexpr uint64_t LZMA_CODE = offsetof(LzmaStart, code);    // after the coder's zero byte
constexpr size_t LZMA_SAMPLE = 64, LZMA_SAMPLE_JUDGED = 16;  // range-coded bytes looked at
constexpr uint64_t LZMA_FLUSH = 4;  // the coder's last bytes, often runs of 0xFF or zeros

// The most a format's data of `compressed` bytes can stand for: the size
// of its longest run per byte, and a block of slack.
constexpr uint64_t ZSTD_MOST_GROWTH = 1 << 15;  // a 128 KiB block of one byte in four bytes
constexpr uint64_t LZ4_MOST_GROWTH = 1 << 8;    // each length byte adds at most 255
constexpr uint64_t GROWTH_SLACK = 1 << 17;
bool Expands(uint64_t compressed, uint64_t original, uint64_t growth) {
    return original <= GROWTH_SLACK || (original - GROWTH_SLACK) / growth <= compressed;
}

std::string ZstdFrame(Reader& file, Report& report) {
    ZstdFrameHead head;
    file.ReadZeroFilled(0, head);
    uint8_t descriptor = head.descriptor;
    if (descriptor & ZSTD_RESERVED)
        report.Problem("Zstandard frame header has its reserved bit set");
    int sizeFlag = descriptor >> 6, dictionaryFlag = descriptor & 3;
    bool single = descriptor & ZSTD_SINGLE_SEGMENT;
    static const int dictionaryBytes[4] = {0, 1, 2, 4};
    static const int sizeBytes[4] = {0, 2, 4, 8};
    int contentBytes = sizeFlag == 0 && single ? 1 : sizeBytes[sizeFlag];
    uint64_t at = sizeof head + (single ? 0 : 1);  // the window descriptor
    std::string line = "Zstandard compressed data";
    if (dictionaryFlag) {
        uint32_t id = dictionaryFlag == 1   ? file.U8(at)
                      : dictionaryFlag == 2 ? file.U16(at)
                                            : file.U32(at);
        line += ", dictionary " + std::to_string(id);
    }
    at += dictionaryBytes[dictionaryFlag];
    if (!file.Has(0, at + contentBytes)) {
        report.Problem("Zstandard frame header truncated");
        return line;
    }
    if (contentBytes) {
        uint64_t size = contentBytes == 1   ? file.U8(at)
                        : contentBytes == 2 ? file.U16(at) + 256ull
                        : contentBytes == 4 ? file.U32(at)
                                            : file.U64(at);
        if (Expands(file.Size(), size, ZSTD_MOST_GROWTH))
            line += ", original size " + Plural(size, "byte");
        else
            report.Problem("Zstandard original size " + std::to_string(size) +
                           " is more than the file can hold");
    }
    if (descriptor & ZSTD_CHECKSUM) line += ", with checksum";
    return line;
}

bool IdentifyZstd(Reader& file, Report& report) {
    ZstdSkippableHead head;
    size_t held = file.ReadZeroFilled(0, head);
    uint32_t magic = head.magic.Value();
    if (magic >= ZSTD_SKIPPABLE_FIRST && magic <= ZSTD_SKIPPABLE_LAST && held == sizeof head) {
        report.Add(LineKind::Format,
                   "Zstandard skippable frame, " + Plural(head.size.Value(), "byte"));
        return true;
    }
    if (magic != ZSTD_MAGIC || held < sizeof head.magic) return false;
    report.Add(LineKind::Format, ZstdFrame(file, report));
    report.compressedAs = "Zstandard data";
    return true;
}

bool IdentifyLz4(Reader& file, Report& report) {
    Lz4FrameHead head;
    size_t held = file.ReadZeroFilled(0, head);
    if (head.magic.Value() != LZ4_MAGIC || held < sizeof head.magic) return false;
    report.compressedAs = "LZ4 data";
    std::string line = "LZ4 compressed data";
    if (held <= offsetof(Lz4FrameHead, blockDescriptor)) {
        report.Add(LineKind::Format, line);
        report.Problem("LZ4 frame header truncated");
        return true;
    }
    uint8_t flags = head.flags, block = (head.blockDescriptor >> 4) & 7;
    if ((flags & LZ4_VERSION_MASK) != LZ4_VERSION_1) report.Problem("unknown LZ4 frame version");
    static const char* blockSizes[8] = {"", "", "", "", "64 KiB", "256 KiB", "1 MiB", "4 MiB"};
    if (*blockSizes[block])
        line += std::string(", ") + blockSizes[block] + " blocks";
    else
        report.Problem("unknown LZ4 block size code " + std::to_string(block));
    if (flags & LZ4_HAS_CONTENT_SIZE) {
        uint64_t size = head.contentSize.Value();
        if (held < sizeof head)
            report.Problem("LZ4 frame header truncated");
        else if (Expands(file.Size(), size, LZ4_MOST_GROWTH))
            line += ", original size " + Plural(size, "byte");
        else
            report.Problem("LZ4 original size " + std::to_string(size) +
                           " is more than the file can hold");
    }
    if (flags & (LZ4_BLOCK_CHECKSUM | LZ4_CONTENT_CHECKSUM)) line += ", with checksum";
    report.Add(LineKind::Format, line);
    return true;
}

// A valid dictionary size is 2^n or 2^n + 2^(n-1), as the encoders write it.
bool IsLzmaDictionary(uint32_t size) {
    if (size < 4096) return false;
    for (int n = 12; n < 32; ++n)
        if (size == (1u << n) || size == (1u << n) + (1u << (n - 1))) return true;
    return false;
}

// The body after the header is range-coded: dense (few zeros, most bytes
// distinct in a long enough sample), no longer than the data it stands for
// allows, and starting with a literal. Big-endian words whose first bytes
// fit the header fail these.
bool LooksRangeCoded(Reader& file, const LzmaStart& start, bool whole, uint64_t size) {
    uint64_t body = file.Size() - LZMA_HEADER;
    if (size != LZMA_UNKNOWN_SIZE && body > size + size / LZMA_GROWTH_DIVISOR + LZMA_GROWTH_SLACK)
        return false;
    uint32_t code = whole ? start.code.Value() : 0;  // a short file's code word counts as zero
    if (size != 0 && code >= LZMA_FIRST_LITERAL_BELOW) return false;
    uint64_t coded = body > LZMA_FLUSH + 1 ? body - 1 - LZMA_FLUSH : 0;
    std::vector<uint8_t> sample = file.Block(LZMA_CODE, std::min<uint64_t>(coded, LZMA_SAMPLE));
    bool seen[256] = {};
    size_t zeros = 0, distinct = 0;
    for (uint8_t byte : sample) {
        zeros += byte == 0;
        distinct += !seen[byte];
        seen[byte] = true;
    }
    if (zeros * 4 > sample.size()) return false;
    return sample.size() < LZMA_SAMPLE_JUDGED || distinct * 4 >= sample.size() * 3;
}

}  // namespace

bool IdentifyCompressed(Reader& file, Report& report) {
    return IdentifyZstd(file, report) || IdentifyLz4(file, report);
}

// Weak: thirteen header bytes with no magic, so every field must be plausible.
bool IdentifyLzma(Reader& file, Report& report) {
    LzmaStart start;
    size_t held = file.ReadZeroFilled(0, start);
    if (held <= offsetof(LzmaStart, coderZero) || start.header.properties >= LZMA_PROPERTIES_LIMIT)
        return false;
    uint32_t dictionary = start.header.dictionary.Value();
    uint64_t size = start.header.size.Value();
    if (!IsLzmaDictionary(dictionary) || start.coderZero != 0) return false;
    if (size != LZMA_UNKNOWN_SIZE && size > LZMA_SIZE_LIMIT) return false;
    if (!LooksRangeCoded(file, start, held == sizeof start, size)) return false;
    std::string line = "LZMA compressed data (.lzma), dictionary " + SizeText(dictionary);
    line += size == LZMA_UNKNOWN_SIZE ? ", original size not stored"
                                      : ", original size " + Plural(size, "byte");
    report.Add(LineKind::Format, line);
    report.compressedAs = "LZMA data";
    return true;
}

namespace {

// A Zstandard frame's blocks: each header's type not the reserved one, its
// size within the frame's largest block, walked by their sizes to the last.
constexpr uint64_t ZSTD_BLOCK_MAX = 128 * 1024;
constexpr int ZSTD_WINDOW_EXPONENT_MAX = 21;  // a window of 2^31 bytes, what decoders take
constexpr uint32_t ZSTD_RLE = 1, ZSTD_RESERVED_TYPE = 3;  // and 0 raw, 2 compressed

bool WalkZstdBlocks(Reader& object, uint64_t& at, uint64_t blockMax, const ProofContext& context) {
    constexpr uint64_t HEADER = 3;
    for (uint64_t start = at; at - start <= PROOF_WALK_LIMIT && context.TimeLeft();) {
        if (!object.Has(at, HEADER)) return false;
        uint32_t header = object.U8(at) | uint32_t(object.U16(at + 1)) << 8;
        uint32_t type = header >> 1 & 3, size = header >> 3;
        if (type == ZSTD_RESERVED_TYPE || size > blockMax) return false;
        at += HEADER + (type == ZSTD_RLE ? 1 : size);
        if (header & 1) return true;
    }
    return false;
}

}  // namespace

bool ProveZstd(Reader& object, const ProofContext& context, ObjectProof& proof) {
    ZstdFrameHead head;
    if (!object.Read(0, head) || head.magic.Value() != ZSTD_MAGIC ||
        (head.descriptor & ZSTD_RESERVED))
        return false;
    uint8_t descriptor = head.descriptor;
    bool single = descriptor & ZSTD_SINGLE_SEGMENT;
    static const int dictionaryBytes[4] = {0, 1, 2, 4};
    static const int sizeBytes[4] = {0, 2, 4, 8};
    int sizeFlag = descriptor >> 6,
        contentBytes = sizeFlag == 0 && single ? 1 : sizeBytes[sizeFlag];
    uint64_t at = sizeof head, window = 0;
    if (!single) {
        uint8_t exponent = object.U8(at) >> 3, mantissa = object.U8(at) & 7;
        if (exponent > ZSTD_WINDOW_EXPONENT_MAX) return false;
        uint64_t base = uint64_t(1) << (10 + exponent);
        window = base + base / 8 * mantissa;
        ++at;
    }
    at += dictionaryBytes[descriptor & 3];
    uint64_t content = contentBytes == 0   ? 0
                       : contentBytes == 1 ? object.U8(at)
                       : contentBytes == 2 ? object.U16(at) + 256ull
                       : contentBytes == 4 ? object.U32(at)
                                           : object.U64(at);
    at += contentBytes;
    if (single) window = content;
    if (!WalkZstdBlocks(object, at, std::min(window, ZSTD_BLOCK_MAX), context)) return false;
    if (descriptor & ZSTD_CHECKSUM) at += 4;
    if (!object.Has(0, at)) return false;
    std::string detail = contentBytes ? SizeText(content) + " unpacked" : "";
    proof = {"zstd", detail, true, at, false};
    return true;
}

}  // namespace qvrc
