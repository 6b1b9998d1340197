// Kind 20: one 52-byte layout; the wrappers differ in sub-code, flag bits
// and which fields they fill.
#include "host/gate_send.h"

namespace {

constexpr uint32_t FLAG_BIT0 = 1;
constexpr uint32_t FLAG_BIT1 = 2;

// The wrappers fill this by position, so the member order matters: sub-code, flags, value64,
// value, extra. It differs from the record, where value64 comes before the flags.
struct Control {
    uint32_t subCode;
    uint32_t flags;
    uint64_t value64;
    uint32_t value;
    uint32_t extra;
};

// Builds the record from zeros, so the reserved bytes go out as zero, and returns GateSend's
// result unchanged.
int32_t SendControl(const Control& control) {
    GateKind20Record record{};
    GateStart(record, GATE_KIND_20);
    record.subCode = control.subCode;
    record.value64 = control.value64;
    record.flags = control.flags;
    record.value = control.value;
    record.extra = control.extra;
    return GateSend(record);
}

// Sub-codes 36 and 37 take only an exact 0 as success.
uint32_t SendChecked(const Control& control) {
    // Success hands back the caller's own value, not an answer from the host: 7 comes back as 7 on
    // result 0, and as 0 on 1 or -1. A value of 0 therefore looks the same either way.
    return SendControl(control) == 0 ? control.value : 0;
}

}  // namespace

int32_t GateKind20Sub1(uint64_t value64, uint32_t value) {
    return SendControl({1, 0, value64, value, 0});
}
int32_t GateKind20Sub1Bit1(uint64_t value64, uint32_t value) {
    return SendControl({1, FLAG_BIT1, value64, value, 0});
}
int32_t GateKind20Sub2(uint64_t value64, uint32_t value) {
    return SendControl({2, FLAG_BIT0, value64, value, 0});
}
int32_t GateKind20Sub2Bit1(uint64_t value64, uint32_t value) {
    return SendControl({2, FLAG_BIT0 | FLAG_BIT1, value64, value, 0});
}
int32_t GateKind20Sub3(uint64_t value64) { return SendControl({3, FLAG_BIT0, value64, 0, 0}); }
int32_t GateKind20Sub3Bit1(uint64_t value64) {
    return SendControl({3, FLAG_BIT0 | FLAG_BIT1, value64, 0, 0});
}
int32_t GateKind20Sub4(uint64_t value64) { return SendControl({4, 0, value64, 0, 0}); }
int32_t GateKind20Sub4Bit1(uint64_t value64) { return SendControl({4, FLAG_BIT1, value64, 0, 0}); }
int32_t GateKind20Sub5(uint32_t value) { return SendControl({5, 0, 0, value, 0}); }
int32_t GateKind20Sub32() { return SendControl({32, 0, 0, 0, 0}); }
int32_t GateKind20Sub33() { return SendControl({33, 0, 0, 0, 0}); }
int32_t GateKind20Sub34() { return SendControl({34, 0, 0, 0, 0}); }
int32_t GateKind20Sub35() { return SendControl({35, 0, 0, 0, 0}); }

uint32_t GateKind20Sub36(uint64_t value64, uint32_t value, uint32_t extra) {
    return SendChecked({36, FLAG_BIT0, value64, value, extra});
}
uint32_t GateKind20Sub36Bit1(uint64_t value64, uint32_t value, uint32_t extra) {
    return SendChecked({36, FLAG_BIT0 | FLAG_BIT1, value64, value, extra});
}
uint32_t GateKind20Sub37(uint64_t value64, uint32_t value, uint32_t extra) {
    return SendChecked({37, 0, value64, value, extra});
}
uint32_t GateKind20Sub37Bit1(uint64_t value64, uint32_t value, uint32_t extra) {
    return SendChecked({37, FLAG_BIT1, value64, value, extra});
}

// Fills its own record instead of using SendControl, because the answers are read back from the
// record after the send.
uint64_t GateKind20Sub38(uint32_t value, int32_t* flagOut) {
    GateKind20Record record{};
    GateStart(record, GATE_KIND_20);
    record.subCode = 38;
    // Preset to all ones, so that is what the caller gets if the host leaves the field alone.
    record.value64 = ~0ull;
    record.value = value;
    int32_t result = GateSend(record);
    // Written only on result 0 and a non-null pointer; otherwise the caller's variable keeps its
    // old content. A set bit becomes -1, not 1.
    if (result == 0 && flagOut) *flagOut = (record.flags & FLAG_BIT0) ? -1 : 0;
    // Returned whatever the result was.
    return record.value64;
}
