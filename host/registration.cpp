#include "host/registration.h"

#include "host/gateway.h"

// Constant-initialised: the module has no constructors to run it.
constinit HemInfo g_hemInfo = {
    sizeof(HemInfo),
    {4, 0x13000, 0x3FD7, 0},
    &ScanEntry,
    {},
    "QVR",
    "Quivarro",
    "Hem Author: Brannix",
    "Quivarro Authors: Tolvane, Oskerd",
};

extern "C" int32_t __cdecl Hem_Load(HemLoadRecord* loadRecord) {
    GateAttach(loadRecord);
    loadRecord->hemInfo = GateAddress(&g_hemInfo);
    return 0;
}
