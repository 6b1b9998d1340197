// WARC web archives, read from the file or from the first bytes of a gzip
// member (the compressed form keeps one record a member).
#pragma once

#include <cstdint>
#include <string>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// Whether `file` starts with a WARC record's version line.
bool StartsWarc(Reader& file);
// The first line and the creator of the archive in `file`; with `records`
// its records are walked and counted, else only the first is read.
void ReportWarc(Reader& file, const std::string& form, bool records, Report& report);

}  // namespace qvrc
