// The module's one command, called by the host through HemInfo.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct EntryRecord {          // the host's; only its size is read
    uint32_t size;
};
#pragma pack(pop)
static_assert(offsetof(EntryRecord, size) == 0);

typedef int32_t(__cdecl* ScanEntryFunction)(const EntryRecord* record);

constexpr uint32_t ENTRY_RECORD_MIN = 140;  // smaller records are refused

constexpr char SCAN_WAIT_TEXT[] = "Reading from QVR, please wait...";
constexpr char SCAN_RESULT_TITLE[] = "Result";
constexpr char SCAN_ERROR_TITLE[] = "Error";
constexpr char SCAN_ERROR_TEXT[] = "Unable read from QVR";

// Runs the scanner on the host's current file and has the host show its
// lines. -1 for a short record, the host's negative answer to the data
// request unchanged, 0 otherwise (also when the scanner could not be run).
extern "C" int32_t __cdecl ScanEntry(const EntryRecord* record);
