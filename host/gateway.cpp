#include "host/gateway.h"

namespace {

// The three module-wide values. Plain static data, constant-initialised;
// the host calls in one call at a time, so no synchronisation.
HemRequestFunction g_gateFunction = nullptr;
uint32_t g_hostCookie = 0;
int32_t g_lastResult = 0;

}  // namespace

int32_t GateCall(GateRequest* record) {
    record->cookie = g_hostCookie;
    int32_t result = g_gateFunction ? g_gateFunction(record) : GATE_NO_HOST;
    g_lastResult = result;
    return result;
}

int32_t GateAttach(HemRequestFunction function, uint32_t cookie) {
    g_gateFunction = function;
    g_hostCookie = cookie;
    return 0;
}

int32_t GateLastResult() { return g_lastResult; }

const char* GateCopyText(char* destination, const char* source, int32_t n) {
    if (n <= 0) return source;
    int32_t copied = 0;
    while (copied < n - 1) {
        char c = source[copied];
        destination[copied++] = c;
        if (c == '\0') break;
    }
    destination[copied] = '\0';
    return source;
}
