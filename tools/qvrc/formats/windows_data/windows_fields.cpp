/*
 * Turns Windows file times into UTC text and shortens long paths from the front.
 */
#include "formats/windows_data/windows_fields.h"

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {

namespace {
constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t SECONDS_1601_TO_1970 = 11644473600;
constexpr size_t ELLIPSIS = 3;
}  // namespace

std::string FileTimeText(uint64_t ticks) {
    uint64_t seconds = ticks / TICKS_PER_SECOND;
    // Rejecting these values also keeps the unsigned subtraction from wrapping.
    if (seconds <= SECONDS_1601_TO_1970) return "";
    return UtcTime(seconds - SECONDS_1601_TO_1970);
}

std::string PathTail(TextPolicy texts, const std::string& path, size_t limit) {
    if (path.size() <= limit || limit <= ELLIPSIS) return Printable(texts, path, limit);
    // With a limit of 80, the last 77 bytes follow the dots.
    size_t keep = limit - ELLIPSIS;
    return "..." + Printable(texts, path.substr(path.size() - keep), keep);
}

}  // namespace qvrc
