#include "module/registration.h"

#include "host/gateway.h"
#include "scan/command.h"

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
    // The record holds the function's address as a 32-bit field, and the
    // module is 32-bit, so it converts back without loss.
    auto function =
        reinterpret_cast<HemRequestFunction>(static_cast<uintptr_t>(loadRecord->requestFunction));
    GateAttach(function, loadRecord->hostCookie);
    loadRecord->hemInfo = GateAddress(&g_hemInfo);
    return 0;
}
