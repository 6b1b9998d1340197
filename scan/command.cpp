#include "scan/command.h"

// Placeholder until the scan command lands.
extern "C" int32_t __cdecl ScanEntry(const EntryRecord*) {
    return 0;
}
