// Windows data and debugging files: the family's recognisers, each tried where
// core/recognisers.cpp lists it. Each returns false when the file is not of its
// format (it then adds nothing) and true when it identified the file.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyPdb(Reader& file, Report& report);  // MSF 2.00 and 7.00
bool IdentifyMinidump(Reader& file, Report& report);
bool IdentifyRegistryHive(Reader& file, Report& report);
bool IdentifyRegistryPolicy(Reader& file, Report& report);  // Registry.pol
bool IdentifyShortcut(Reader& file, Report& report);        // .lnk
bool IdentifyEventLog(Reader& file, Report& report);        // EVTX
bool IdentifyPrefetch(Reader& file, Report& report);        // SCCA and MAM-compressed
bool IdentifyChm(Reader& file, Report& report);
bool IdentifySecurityCatalog(Reader& file, Report& report);  // .cat: PKCS#7 of a trust list

}  // namespace qvrc
