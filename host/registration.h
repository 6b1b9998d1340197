// What the host sees when it loads the module: its load record, the module's
// registration record and the one export.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/command.h"

#pragma pack(push, 1)

struct HemLoadRecord {        // the host's; only three fields are ours
    uint8_t hostOwned0[8];
    uint32_t requestFunction; // address of the host's request function
    uint32_t hostCookie;      // copied into every request, never interpreted
    uint8_t hostOwned16[260];
    uint32_t hemInfo;         // written by the module: address of HemInfo
};

struct HemInfo {
    uint32_t size;            // 268
    uint32_t version[4];      // 4, 0x13000, 0x3FD7, 0: the host's meaning
    ScanEntryFunction entry;  // the record's only address
    uint8_t reserved[24];
    char shortName[16];
    char displayName[108];
    char credit1[48];
    char credit2[48];
};

#pragma pack(pop)

static_assert(sizeof(HemLoadRecord) == 280);
static_assert(offsetof(HemLoadRecord, requestFunction) == 8);
static_assert(offsetof(HemLoadRecord, hostCookie) == 12);
static_assert(offsetof(HemLoadRecord, hostOwned16) == 16);
static_assert(offsetof(HemLoadRecord, hemInfo) == 276);

static_assert(sizeof(HemInfo) == 268);
static_assert(offsetof(HemInfo, version) == 4);
static_assert(offsetof(HemInfo, entry) == 20);
static_assert(sizeof(ScanEntryFunction) == 4);
static_assert(offsetof(HemInfo, reserved) == 24);
static_assert(offsetof(HemInfo, shortName) == 48);
static_assert(offsetof(HemInfo, displayName) == 64);
static_assert(offsetof(HemInfo, credit1) == 172);
static_assert(offsetof(HemInfo, credit2) == 220);

extern HemInfo g_hemInfo;

extern "C" int32_t __cdecl Hem_Load(HemLoadRecord* loadRecord);

// The export's type, as a host finds it with GetProcAddress.
typedef int32_t(__cdecl* HemLoadFunction)(HemLoadRecord* loadRecord);
