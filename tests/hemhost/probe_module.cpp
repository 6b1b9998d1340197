// Small modules that misbehave on purpose, for the reference host's tests.
// PROBE_NO_INFO: Hem_Load gives no HemInfo. Otherwise the entry sends
// requests the host must refuse and returns 0 only if each got its answer.
#include <cstdint>
#include <cstring>

#include "host/gate_kinds.h"
#include "host/gate_records.h"
#include "host/hem_records.h"

namespace {

HemRequestFunction g_request = nullptr;
uint32_t g_cookie = 0;

int32_t Send(uint32_t size, uint32_t kind) {
    uint8_t record[64] = {};
    std::memcpy(record, &size, 4);
    std::memcpy(record + 4, &kind, 4);
    std::memcpy(record + 8, &g_cookie, 4);
    return g_request(record);
}

int32_t __cdecl ProbeEntry(const EntryRecord*) {
    bool asExpected = Send(12, 31) == -1                                    // unknown kind
                      && Send(40, GATE_LIST) == -1                          // wrong size for a list
                      && Send(sizeof(GateKind3Record), GATE_KIND_3) == -2;  // not served
    return asExpected ? 0 : 1;
}

[[maybe_unused]] HemInfo g_info = {
    sizeof(HemInfo), {4, 0x13000, 0x3FD7, 0}, &ProbeEntry, {}, "PRB", "Probe", "", ""};

}  // namespace

extern "C" __declspec(dllexport) int32_t __cdecl Hem_Load(HemLoadRecord* record) {
    g_request =
        reinterpret_cast<HemRequestFunction>(static_cast<uintptr_t>(record->requestFunction));
    g_cookie = record->hostCookie;
#ifndef PROBE_NO_INFO
    record->hemInfo = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_info));
#endif
    return 0;
}
