#include "formats/shared/gzip_member.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "read/layout.h"

namespace qvrc {
namespace {

constexpr size_t GZIP_NAME_LIMIT = 1024;       // bytes of the name read
constexpr size_t GZIP_TEXT_LIMIT = 64 * 1024;  // bytes a text field is followed through

// Where the compressed data starts after the text fields from `at`; 0 when
// one runs out of the file.
uint64_t AfterTexts(Reader& file, uint64_t at, uint8_t flags) {
    for (uint8_t text : {GZIP_FLAG_NAME, GZIP_FLAG_COMMENT}) {
        if (!(flags & text)) continue;
        std::vector<uint8_t> tail = file.Block(at, GZIP_TEXT_LIMIT);
        auto end = std::find(tail.begin(), tail.end(), 0);
        if (end == tail.end()) return 0;
        at += static_cast<uint64_t>(end - tail.begin()) + 1;
    }
    return at + (flags & GZIP_FLAG_HEADER_CRC ? sizeof(Le16) : 0);
}

}  // namespace

GzipMember ReadGzipMember(Reader& file, uint64_t at) {
    GzipMember member;
    GzipHeader header;
    member.whole = file.ReadZeroFilled(at, header) == sizeof header;
    member.method = header.method;
    at += sizeof header;
    if (header.flags & GZIP_FLAG_EXTRA) {
        Le16 extraLength;  // the extra field follows its length
        file.Read(at, extraLength);
        at += sizeof extraLength + extraLength.Value();
    }
    member.data = AfterTexts(file, at, header.flags);
    member.named = header.flags & GZIP_FLAG_NAME;
    if (!member.named) return member;
    std::vector<uint8_t> tail = file.Block(at, GZIP_NAME_LIMIT);
    auto end = std::find(tail.begin(), tail.end(), 0);
    member.nameTerminated = end != tail.end();
    member.name.assign(tail.begin(), end);
    return member;
}

}  // namespace qvrc
