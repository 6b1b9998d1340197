// The module's face to the host: its registration record and its one
// export. Everything below it (the command, the gateway, the records) is in
// scan/ and host/; this layer only ties them to the host's load.
#pragma once

#include <cstdint>

#include "host/hem_records.h"

extern HemInfo g_hemInfo;

// Hands the host's request function and cookie to the gateway, gives the
// host the address of HemInfo and returns 0. Checks no field of the record.
extern "C" int32_t __cdecl Hem_Load(HemLoadRecord* loadRecord);
