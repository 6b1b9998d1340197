// Archives that self-extractors and installers carry behind a program or in
// a resource, each named only once its own header holds: a magic followed
// by junk is no archive.
#pragma once

#include <cstdint>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

struct ProvedArchive {
    const char* name = nullptr;  // "7z", "ZIP", "CAB", "RAR"
    uint64_t offset = 0;
    uint64_t size = 0;  // as its structure states it; 0 when it states none
};

// The archive whose header holds at exactly `at`, inside [at, end).
bool ArchiveAt(Reader& file, uint64_t at, uint64_t end, ProvedArchive& found);

// The first proved archive in the first bytes of the data behind the image
// (report.places.overlay to its end), as the archive line of report.proven:
// "7z, 142 bytes in the overlay at 0xA4400".
void ReportAppendedArchive(Reader& file, Report& report);

}  // namespace qvrc
