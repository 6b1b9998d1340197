/*
 * Divides ticks down to whole seconds, losing the fraction, and rebases them from 1601 to 1970 for
 * UtcTime.
 */
#include "formats/windows_data/file_time.h"

#include "report/fields.h"

namespace qvrc {

namespace {
constexpr uint64_t TICKS_PER_SECOND = 10000000;
constexpr uint64_t SECONDS_1601_TO_1970 = 11644473600;
}  // namespace

std::string FileTimeText(uint64_t ticks) {
    uint64_t seconds = ticks / TICKS_PER_SECOND;
    // Checked before the unsigned subtraction, which would wrap for an earlier time; exactly 1970
    // also gives empty text.
    if (seconds <= SECONDS_1601_TO_1970) return "";
    return UtcTime(seconds - SECONDS_1601_TO_1970);
}

}  // namespace qvrc
