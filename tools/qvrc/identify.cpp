/*
 * Offers the file to one format identifier after another until one claims it, and falls back to a
 * line with the size when none does. UtcTime, which stands apart from that chain, turns a count of
 * seconds into a date with integer arithmetic alone.
 */
#include <cstdio>

#include "formats.h"

namespace qvrc {

void Identify(Reader& file, Report& report) {
    // The first identifier to return true ends the chain, so the order decides between formats
    // whose signatures overlap.
    bool known = IdentifyMz(file, report) || IdentifyElf(file, report) ||
                 IdentifyMachO(file, report) || IdentifyArchive(file, report) ||
                 IdentifyCompound(file, report) || IdentifyMedia(file, report) ||
                 IdentifyLibrary(file, report) || IdentifyCompressed(file, report) ||
                 IdentifyDatabase(file, report) ||
                 // After Mach-O: a universal binary and a class file share their magic.
                 IdentifyBytecode(file, report) || IdentifyTar(file, report) ||
                 IdentifyFont(file, report) || IdentifyTiff(file, report) ||
                 IdentifyVirtualDisk(file, report) || IdentifyAudio(file, report) ||
                 IdentifyRiff(file, report) || IdentifyIsoMedia(file, report) || IdentifyRtf(file, report) ||
                 // Weak signatures last, text at the very end.
                 IdentifyFileSystem(file, report) || IdentifyPartitionTable(file, report) ||
                 IdentifyIcon(file, report) || IdentifyCoffObject(file, report) ||
                 IdentifyMpegAudio(file, report) || IdentifyLzma(file, report) ||
                 IdentifyText(file, report);
    if (!known) report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
}

// Civil date from days since 1970-01-01, for any 64-bit count of seconds.
std::string UtcTime(uint64_t seconds) {
    int64_t days = static_cast<int64_t>(seconds / 86400);
    uint32_t rest = static_cast<uint32_t>(seconds % 86400);
    // Days are counted from 1 March of year 0, which puts a leap day at the end of its year. An
    // era is 400 years, 146097 days. Day 0 gives z 719468, era 4 and dayOfEra 135080.
    int64_t z = days + 719468, era = z / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Leap days are taken out before dividing by 365, which keeps yearOfEra within 0 to 399:
    // 135080 - 92 + 3 - 0 gives 369.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months run from March, 0, to February, 11. For 1970-01-01 dayOfYear is 306, so mp is 10,
    // month 1 and day 1.
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, hence the one added: 369 + 1600 + 1 is
    // 1970.
    int64_t year = yearOfEra + era * 400 + (month <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02u:%02u:%02u UTC",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), rest / 3600, rest / 60 % 60, rest % 60);
    return text;
}

}  // namespace qvrc
