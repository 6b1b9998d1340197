// lzip compressed data: a header naming the dictionary, LZMA data, and a
// trailer giving each member's sizes, so that the members are counted from
// the end of the file back to its start without decoding them.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/archives/archives.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char LZIP_MAGIC[] = "LZIP";
constexpr uint8_t LZIP_VERSION = 1;  // version 0 had another trailer and is long gone
struct LzipHeader {
    char magic[4];
    uint8_t version;
    uint8_t dictionary;  // log2 of a base size, less sixteenths of it
};
struct LzipTrailer {
    Le32 crc;         // of the data
    Le64 dataSize;    // the data the member holds
    Le64 memberSize;  // the whole member, header and trailer too
};
static_assert(sizeof(LzipHeader) == 6 && sizeof(LzipTrailer) == 20);
constexpr uint8_t DICTIONARY_LOG_MASK = 0x1F, DICTIONARY_LOG_LEAST = 12, DICTIONARY_LOG_MOST = 29;
constexpr int DICTIONARY_WEDGE_SHIFT = 5;
constexpr uint64_t LZIP_MEMBER_LIMIT = 100000;

// Zero when the coded size is not one lzip can write.
uint64_t DictionarySize(uint8_t coded) {
    uint8_t log = coded & DICTIONARY_LOG_MASK;
    if (log < DICTIONARY_LOG_LEAST || log > DICTIONARY_LOG_MOST) return 0;
    uint64_t base = uint64_t(1) << log;
    return base - (base / 16) * (coded >> DICTIONARY_WEDGE_SHIFT);
}

struct Members {
    uint64_t count = 0, data = 0;
    bool whole = false;  // the trailers led back to the start of the file
};

// From the last trailer back: each member starts with the header, and the
// first one at offset 0.
Members WalkBack(Reader& file) {
    Members members;
    for (uint64_t end = file.Size(); members.count < LZIP_MEMBER_LIMIT;) {
        LzipTrailer trailer;
        if (end < sizeof(LzipHeader) + sizeof trailer || !file.Read(end - sizeof trailer, trailer))
            return members;
        uint64_t size = trailer.memberSize.Value();
        if (size < sizeof(LzipHeader) + sizeof trailer || size > end ||
            !file.Matches(end - size, LZIP_MAGIC))
            return members;
        ++members.count;
        members.data += trailer.dataSize.Value();
        end -= size;
        if (end == 0) return members.whole = true, members;
    }
    return members;
}

}  // namespace

bool IdentifyLzip(Reader& file, Report& report) {
    LzipHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, LZIP_MAGIC) ||
        header.version != LZIP_VERSION)
        return false;
    std::string line = "lzip compressed data, version 1";
    uint64_t dictionary = DictionarySize(header.dictionary);
    if (dictionary)
        line += ", dictionary " + SizeText(dictionary);
    else
        report.Problem("lzip dictionary size code " + Hex(header.dictionary) + " is not valid");
    Members members = WalkBack(file);
    if (members.whole) {
        if (members.count > 1) line += ", " + Plural(members.count, "member");
        line += ", original size " + Plural(members.data, "byte");
    } else {
        report.Problem(
            "lzip members' sizes do not lead back to the start of the file"
            " (cut short, or data after the last member)");
    }
    report.Add(LineKind::Format, line);
    report.compressedAs = "lzip data";
    return true;
}

}  // namespace qvrc
