// The records of loading and invoking a module, and the three function
// types of the interface: the host's request function, the module's
// Hem_Load export and the entry callback that HemInfo names. Packed
// little-endian layouts with 32-bit addresses, pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct HemLoadRecord {  // the host's; only three fields are the module's
    uint8_t hostOwned0[8];
    uint32_t requestFunction;  // address of the host's request function
    uint32_t hostCookie;       // copied into every request, never interpreted
    uint8_t hostOwned16[260];
    uint32_t hemInfo;  // written by the module: address of HemInfo
};

struct EntryRecord {  // the host's, passed to the entry callback;
    uint32_t size;    // only its size is read
};

#pragma pack(pop)

// The host's request function: C calling convention, the address of a
// request record in, a signed 32-bit result out.
typedef int32_t(__cdecl* HemRequestFunction)(void* record);

// The entry callback, called each time the user invokes the module's command.
typedef int32_t(__cdecl* HemEntryFunction)(const EntryRecord* record);

// The module's export, as a host finds it with GetProcAddress.
typedef int32_t(__cdecl* HemLoadFunction)(HemLoadRecord* loadRecord);

#pragma pack(push, 1)

struct HemInfo {             // the module's registration record
    uint32_t size;           // 268
    uint32_t version[4];     // 4, 0x13000, 0x3FD7, 0: the host's meaning
    HemEntryFunction entry;  // the record's only address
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

static_assert(offsetof(EntryRecord, size) == 0);

static_assert(sizeof(HemInfo) == 268);
static_assert(offsetof(HemInfo, version) == 4);
static_assert(offsetof(HemInfo, entry) == 20);
static_assert(sizeof(HemEntryFunction) == 4, "the host interface is 32-bit");
static_assert(offsetof(HemInfo, reserved) == 24);
static_assert(offsetof(HemInfo, shortName) == 48);
static_assert(offsetof(HemInfo, displayName) == 64);
static_assert(offsetof(HemInfo, credit1) == 172);
static_assert(offsetof(HemInfo, credit2) == 220);
