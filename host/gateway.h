// The module's library of requests to the host. Every request goes through
// GateCall, which stamps the host's cookie and calls the host's function.
#pragma once

#include <cstdint>

#include "gate_records.h"

// The host's request function: C calling convention, one 32-bit address in,
// a signed 32-bit result out.
typedef int32_t(__cdecl* GateFunctionPtr)(void* record);

struct HemLoadRecord;

constexpr int32_t GATE_NO_HOST = -7;  // no request function was given

// Request kinds. The five that the scan command sends have names of their
// own; the meaning of the others is the host's, so they go by number.
constexpr uint32_t GATE_KIND_0 = 0;
constexpr uint32_t GATE_GET_DATA = 1;
constexpr uint32_t GATE_KIND_2 = 2;
constexpr uint32_t GATE_KIND_3 = 3;
constexpr uint32_t GATE_KIND_4 = 4;
constexpr uint32_t GATE_KIND_5 = 5;
constexpr uint32_t GATE_KIND_6 = 6;
constexpr uint32_t GATE_KIND_7 = 7;
constexpr uint32_t GATE_MESSAGE = 8;
constexpr uint32_t GATE_LIST = 9;
constexpr uint32_t GATE_KIND_10 = 10;
constexpr uint32_t GATE_KIND_11 = 11;
constexpr uint32_t GATE_WAIT_SHOW = 12;
constexpr uint32_t GATE_WAIT_CLOSE = 13;
constexpr uint32_t GATE_KIND_14 = 14;
constexpr uint32_t GATE_KIND_15 = 15;
constexpr uint32_t GATE_KIND_16 = 16;
constexpr uint32_t GATE_KIND_17 = 17;
constexpr uint32_t GATE_KIND_18 = 18;
constexpr uint32_t GATE_KIND_19 = 19;
constexpr uint32_t GATE_KIND_20 = 20;
constexpr uint32_t GATE_KIND_21 = 21;
constexpr uint32_t GATE_KIND_22 = 22;
constexpr uint32_t GATE_KIND_23 = 23;
constexpr uint32_t GATE_KIND_24 = 24;

// Dispatcher and state.
int32_t GateCall(GateRequest* record);
int32_t GateAttach(const HemLoadRecord* loadRecord);
int32_t GateLastResult();
const char* GateCopyText(char* destination, const char* source, int32_t n);

// Records carry addresses as 32-bit fields; the module is 32-bit, so every
// pointer fits.
inline uint32_t GateAddress(const void* pointer) {
    static_assert(sizeof(pointer) == 4, "the host interface is 32-bit");
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The scan command's requests.
int32_t GateGetData(GateDataRecord* record);
int32_t GateMessage(const char* title, const char* text);
int32_t GateList(const char* title, const char* const* lines, uint32_t count,
                 uint32_t value, const uint32_t* block, uint32_t* resultSlot);
int32_t GateWaitShow(const char* text);
int32_t GateWaitClose();

// The other kinds, by number and layout.
int32_t GateKind0();
int32_t GateKind2SetText(GateTextRecord* record, const char* text);
uint32_t GateKind3Query(uint32_t value);
int32_t GateKind4(uint32_t value);
int32_t GateKind5();
int32_t GateKind6(uint64_t position, uint32_t second, uint32_t third);
int32_t GateKind7(uint64_t position, uint32_t second, uint32_t third);
int32_t GateKind10(uint32_t first, uint32_t second, uint32_t third,
                   uint32_t fourth, uint32_t fifth, const uint32_t* block,
                   uint32_t* resultSlot, uint32_t eighth, uint32_t ninth);
int32_t GateKind11(uint32_t first, uint32_t second, uint32_t third);
int32_t GateKind14();
int32_t GateKind15(uint32_t value);
int32_t GateKind16Exchange(uint32_t first, uint32_t second, uint32_t third,
                           uint32_t fourth, uint32_t* inOut);
int32_t GateKind17(uint32_t first, uint32_t second);
uint32_t GateKind18Query(uint32_t first, uint32_t second);
int32_t GateKind19Range(uint64_t first, uint64_t second);
int32_t GateKind19AllOnes();
uint64_t GateKind21Query(uint64_t value);
uint64_t GateKind22Query(uint64_t value);
uint64_t GateKind23Query(uint32_t first, uint64_t second, uint32_t third,
                         uint32_t fourth, uint32_t fifth);
uint64_t GateKind23Default();
int32_t GateKind24(uint64_t position, uint32_t value, uint8_t byte);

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
