// The module's one command, called by the host through HemInfo. Its records
// and limits are the host interface's (host/); this layer adds the texts it
// shows and the road from the host's path to the shown lines.
#pragma once

#include <cstdint>

#include "host/gate_records.h"
#include "host/hem_records.h"
#include "scan/command_line.h"

constexpr char SCAN_WAIT_TEXT[] = "Reading from QVR, please wait...";
constexpr char SCAN_RESULT_TITLE[] = "Result";
constexpr char SCAN_ERROR_TITLE[] = "Error";
constexpr char SCAN_ERROR_TEXT[] = "Unable read from QVR";

// Runs the scanner on the host's current file and has the host show its
// lines. -1 for a short record, the host's negative answer to the data
// request unchanged, 0 otherwise (also when the scanner could not be run).
extern "C" int32_t __cdecl ScanEntry(const EntryRecord* record);

// The host's path out of its answer to the data request, terminated: read
// to its NUL or to the end of the payload, whichever comes first, so that a
// payload without a NUL is cut at its end and never read past.
void TakeFilePath(const GateDataRecord& data, FilePath& path);
