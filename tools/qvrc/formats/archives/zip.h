// ZIP archives as the family reads them wherever they start: at the file's
// start, or behind another format's header (a browser extension's).
#pragma once

#include <cstdint>
#include <string>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

struct ZipContents {
    std::string kind;  // "Java archive (JAR)", ...; empty for a plain ZIP
    std::string line;  // "ZIP archive, 2 entries"
};

// The archive whose offsets count from `start`, its end record found from
// the end of the file; its damage added to the report's problems.
ZipContents ReadZip(Reader& file, uint64_t start, Report& report);

}  // namespace qvrc
