// Objects and executables of other systems: the family's recognisers, each
// tried where core/recognisers.cpp lists it. Each returns false when the file
// is not of its format (it then adds nothing) and true when it identified the
// file.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifySom(Reader& file, Report& report);              // HP-UX SOM
bool IdentifyAmigaHunk(Reader& file, Report& report);        // executables and objects
bool IdentifyPascalUnit(Reader& file, Report& report);       // Free Pascal .ppu
bool IdentifyXbe(Reader& file, Report& report);              // Xbox executables
bool IdentifyPef(Reader& file, Report& report);              // classic Mac OS code fragments
bool IdentifyGzexe(Reader& file, Report& report);            // gzexe's sh script and gzip body
bool IdentifyCoffVariant(Reader& file, Report& report);      // weak: XCOFF, ECOFF by two bytes
bool IdentifyOmf(Reader& file, Report& report);              // weak: one byte of record type
bool IdentifyBareLinear(Reader& file, Report& report);       // weak: "LE"/"LX" without MZ
bool IdentifySmallMagicAout(Reader& file, Report& report);   // weak: PDP-11, Plan 9 a.out
bool IdentifyNintendoProgram(Reader& file, Report& report);  // weak: DOL, REL, no magic
bool IdentifyRacket(Reader& file, Report& report);           // weak: "#~" and a version

// Programs and snapshots of old systems and small devices.
bool IdentifyPsxExecutable(Reader& file, Report& report);     // PlayStation PS-X EXE
bool IdentifyPebbleApp(Reader& file, Report& report);         // Pebble app binaries
bool IdentifyViceSnapshot(Reader& file, Report& report);      // VICE emulator snapshots
bool IdentifyCommodoreProgram(Reader& file, Report& report);  // weak: a load address, BASIC

}  // namespace qvrc
