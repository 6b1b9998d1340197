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

extern "C" int32_t __cdecl ScanEntry(const EntryRecord* record);
