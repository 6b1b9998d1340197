// FITS images and data (.fits, .fit, .fts): the primary header's 80-byte
// cards, in 2,880-byte blocks: the sample type (BITPIX), the axes, the
// object and the program; the data's size checked against the file, and
// the extensions after it counted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr uint64_t CARD = 80, BLOCK = 2880;
constexpr int CARD_LIMIT = 36 * 100;  // a hundred blocks of header
constexpr int AXIS_LIMIT = 999, EXTENSION_LIMIT = 1000;
constexpr size_t LISTED_AXES = 4;

struct Card {
    std::string keyword, value;  // the value as written, a string's quotes taken off
};

// A card: the keyword in columns 1-8, "= " in 9-10, the value after.
Card ReadCard(Reader& file, uint64_t at) {
    std::vector<uint8_t> bytes = file.Block(at, CARD);
    std::string text(bytes.begin(), bytes.end());
    Card card{Trimmed(text.substr(0, 8)), ""};
    if (text.size() == CARD && text.compare(8, 2, "= ") == 0) {
        std::string value = Trimmed(text.substr(10));
        if (!value.empty() && value[0] == '\'') {
            size_t close = value.find('\'', 1);
            value = Trimmed(value.substr(1, close == std::string::npos ? close : close - 1));
        } else {
            value = Trimmed(value.substr(0, value.find('/')));  // a comment follows
        }
        card.value = value;
    }
    return card;
}

bool Integer(const std::string& text, int64_t& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

struct Header {
    int64_t bitpix = 0;
    std::vector<int64_t> axes;
    int64_t parameters = 0, groups = 1;  // an extension's heap and groups
    std::string object, creator, history;
    uint64_t end = 0;  // where the header's blocks end
};

// The header from `at`: its mandatory cards first and in order, the others
// until END. False when they are not so.
bool ReadHeader(Reader& file, uint64_t at, Header& h) {
    int64_t count = 0;
    Card bitpix = ReadCard(file, at + CARD), naxis = ReadCard(file, at + 2 * CARD);
    if (bitpix.keyword != "BITPIX" || !Integer(bitpix.value, h.bitpix) ||
        naxis.keyword != "NAXIS" || !Integer(naxis.value, count) || count < 0 || count > AXIS_LIMIT)
        return false;
    static const int64_t depths[] = {8, 16, 32, 64, -32, -64};
    if (std::find(std::begin(depths), std::end(depths), h.bitpix) == std::end(depths)) return false;
    for (int64_t i = 0; i < count; ++i) {
        Card axis = ReadCard(file, at + (3 + i) * CARD);
        int64_t length = 0;
        if (axis.keyword != "NAXIS" + std::to_string(i + 1) || !Integer(axis.value, length) ||
            length < 0)
            return false;
        h.axes.push_back(length);
    }
    for (int i = 0; i < CARD_LIMIT; ++i) {
        uint64_t cardAt = at + uint64_t(i) * CARD;
        if (!file.Has(cardAt, CARD)) return false;
        Card card = ReadCard(file, cardAt);
        if (card.keyword == "END") {
            h.end = at + (uint64_t(i) * CARD / BLOCK + 1) * BLOCK;
            return true;
        }
        if (card.keyword == "OBJECT" && h.object.empty()) h.object = card.value;
        if ((card.keyword == "CREATOR" || card.keyword == "PROGRAM") && h.creator.empty())
            h.creator = card.value;
        if (card.keyword == "PCOUNT") Integer(card.value, h.parameters);
        if (card.keyword == "GCOUNT") Integer(card.value, h.groups);
        if (card.keyword == "HISTORY" && h.history.empty()) {
            std::vector<uint8_t> text = file.Block(cardAt + 8, CARD - 8);  // no "= " in it
            h.history = Trimmed(std::string(text.begin(), text.end()));
        }
    }
    return false;
}

// The data's bytes: |BITPIX| / 8 for each sample of all axes and the
// heap, for each group (none without axes), in whole blocks; 0 when that
// overflows.
uint64_t DataBytes(const Header& h, bool& overflow) {
    constexpr uint64_t LIMIT = uint64_t(1) << 56;  // far past any file
    overflow = false;
    if (h.axes.empty()) return 0;
    uint64_t samples = 1;
    for (int64_t axis : h.axes) {
        if (axis != 0 && samples > LIMIT / uint64_t(axis)) return overflow = true, 0;
        samples *= uint64_t(axis);
    }
    if (h.parameters < 0 || h.groups < 0 || uint64_t(h.parameters) > LIMIT - samples ||
        (h.groups && (samples + h.parameters) > LIMIT / uint64_t(h.groups)))
        return overflow = true, 0;
    samples = (samples + h.parameters) * h.groups;
    uint64_t bytes = samples * uint64_t(h.bitpix < 0 ? -h.bitpix : h.bitpix) / 8;
    return (bytes + BLOCK - 1) / BLOCK * BLOCK;
}

std::string SampleType(int64_t bitpix) {
    return bitpix < 0 ? std::to_string(-bitpix) + "-bit float"
                      : std::to_string(bitpix) + "-bit integer";
}

// Extensions after the primary data: each an XTENSION header and its data.
uint64_t CountExtensions(Reader& file, uint64_t at) {
    uint64_t count = 0;
    for (; count < EXTENSION_LIMIT && file.Has(at, CARD); ++count) {
        Header h;
        bool overflow = false;
        if (ReadCard(file, at).keyword != "XTENSION" || !ReadHeader(file, at, h)) break;
        uint64_t data = DataBytes(h, overflow);
        if (overflow) break;
        at = h.end + data;
    }
    return count;
}

}  // namespace

// Thirty bytes of the first card, its value in column 30: the mandatory
// cards that must follow it are the second sign.
bool IdentifyFits(Reader& file, Report& report) {
    Header h;
    if (!file.Matches(0, "SIMPLE  =                    T") || !ReadHeader(file, 0, h)) return false;
    std::vector<std::string> axes;
    for (int64_t axis : h.axes)
        if (axes.size() < ListLimit(report.texts, LISTED_AXES))
            axes.push_back(std::to_string(axis));
    std::string line = h.axes.empty()
                           ? "FITS data (no primary image)"
                           : "FITS image, " + JoinLimited(report.texts, axes, 40, " x ") +
                                 (h.axes.size() > axes.size() ? " x ..." : "") + ", " +
                                 SampleType(h.bitpix);
    bool overflow = false;
    uint64_t data = DataBytes(h, overflow);
    bool fits = !overflow && file.Has(h.end, data);
    uint64_t extensions = fits ? CountExtensions(file, h.end + data) : 0;
    if (extensions) line += ", " + Plural(extensions, "extension");
    report.Add(LineKind::Format, line);
    if (!h.object.empty())
        report.Add(LineKind::Detail, "object " + Quoted(Printable(report.texts, h.object, 60)));
    if (!h.creator.empty()) report.Add(LineKind::Creator, Printable(report.texts, h.creator, 100));
    if (!h.history.empty())
        report.Add(LineKind::Detail, "history " + Quoted(Printable(report.texts, h.history, 72)));
    if (!fits)
        report.Problem("FITS primary data of " +
                       (overflow ? "more bytes than a file can hold" : Plural(data, "byte")) +
                       " runs past the end of the file");
    return true;
}

}  // namespace qvrc
