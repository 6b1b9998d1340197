// The module's library of requests to the host. Every request goes through
// GateCall, which stamps the host's cookie and calls the host's function.
// Like all of host/, it includes nothing above the host interface.
#pragma once

#include <cstdint>

#include "host/gate_kinds.h"
#include "host/gate_records.h"
#include "host/hem_records.h"

constexpr int32_t GATE_NO_HOST = -7;  // no request function was given

// Dispatcher and state.
int32_t GateCall(GateRequest* record);
// Stores the host's request function (null allowed: every request then
// yields GATE_NO_HOST) and its cookie, replacing what was stored before.
int32_t GateAttach(HemRequestFunction function, uint32_t cookie);
int32_t GateLastResult();
const char* GateCopyText(char* destination, const char* source, int32_t n);

// The scan command's requests.
int32_t GateGetData(GateDataRecord* record);
int32_t GateMessage(const char* title, const char* text);
int32_t GateList(const char* title, const char* const* lines, uint32_t count, uint32_t value,
                 const uint32_t* block, uint32_t* resultSlot);
int32_t GateWaitShow(const char* text);
int32_t GateWaitClose();

// The other kinds, by number and layout.
int32_t GateKind0();
int32_t GateKind2SetText(GateKind2Record* record, const char* text);
uint32_t GateKind3Query(uint32_t arg1);
int32_t GateKind4(uint32_t arg1);
int32_t GateKind5();
int32_t GateKind6(uint64_t arg1, uint32_t arg2, uint32_t arg3);
int32_t GateKind7(uint64_t arg1, uint32_t arg2, uint32_t arg3);
int32_t GateKind10(uint32_t arg1, uint32_t arg2, uint32_t arg3, uint32_t arg4, uint32_t arg5,
                   const uint32_t* block, uint32_t* resultSlot, uint32_t arg8, uint32_t arg9);
int32_t GateKind11(uint32_t arg1, uint32_t arg2, uint32_t arg3);
int32_t GateKind14();
int32_t GateKind15(uint32_t arg1);
int32_t GateKind16Exchange(uint32_t arg1, uint32_t arg2, uint32_t arg3, uint32_t arg4,
                           uint32_t* inOut);
int32_t GateKind17(uint32_t arg1, uint32_t arg2);
uint32_t GateKind18Query(uint32_t arg1, uint32_t arg2);
int32_t GateKind19Range(uint64_t arg1, uint64_t arg2);
int32_t GateKind19AllOnes();
uint64_t GateKind21Query(uint64_t arg1);
uint64_t GateKind22Query(uint64_t arg1);
uint64_t GateKind23Query(uint32_t arg1, uint64_t arg2, uint32_t arg3, uint32_t arg4, uint32_t arg5);
uint64_t GateKind23Default();
int32_t GateKind24(uint64_t arg1, uint32_t arg2, uint8_t arg3);

// Kind 20, one wrapper per sub-code and state of flag bit 1 ("Bit1": set).
int32_t GateKind20Sub1(uint64_t value64, uint32_t value);
int32_t GateKind20Sub1Bit1(uint64_t value64, uint32_t value);
int32_t GateKind20Sub2(uint64_t value64, uint32_t value);
int32_t GateKind20Sub2Bit1(uint64_t value64, uint32_t value);
int32_t GateKind20Sub3(uint64_t value64);
int32_t GateKind20Sub3Bit1(uint64_t value64);
int32_t GateKind20Sub4(uint64_t value64);
int32_t GateKind20Sub4Bit1(uint64_t value64);
int32_t GateKind20Sub5(uint32_t value);
int32_t GateKind20Sub32();
int32_t GateKind20Sub33();
int32_t GateKind20Sub34();
int32_t GateKind20Sub35();
// 36 and 37 return `value` when the host answers exactly 0, otherwise 0.
uint32_t GateKind20Sub36(uint64_t value64, uint32_t value, uint32_t extra);
uint32_t GateKind20Sub36Bit1(uint64_t value64, uint32_t value, uint32_t extra);
uint32_t GateKind20Sub37(uint64_t value64, uint32_t value, uint32_t extra);
uint32_t GateKind20Sub37Bit1(uint64_t value64, uint32_t value, uint32_t extra);
// Returns the host's 64-bit answer; on a result of 0 stores -1 at `flagOut`
// when the host set flag bit 0, else 0.
uint64_t GateKind20Sub38(uint32_t value, int32_t* flagOut);
