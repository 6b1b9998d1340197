// Request records exchanged with the host. Packed little-endian layouts with
// 32-bit addresses; the offsets are the host's format and are pinned below so
// that they cannot drift. Everything else (the gateway, the reference host's
// checks and trace, the tests) takes sizes and offsets from these structs.
//
// Names. The host gives a meaning to the five kinds that the scan command
// sends (1, 8, 9, 12, 13); their records and fields are named for it. The
// meaning of every other kind is the host's own, so those names say only
// where a value sits and where it comes from: a record used by one kind is
// named after the kind (GateKind16Record), one shared by several kinds after
// its layout (GateWordRecord); a field `argN` carries the wrapper's Nth
// parameter, `answer` is written by the host (preset 0, or all ones when 64
// bits wide), `inOut` goes in with the caller's value and comes back with
// the host's, and `reserved` is always zero. Kind 20's sub-codes fill its
// fields from different parameters, so its fields go by their layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/interface_limits.h"

#pragma pack(push, 1)

struct GateRequest {  // header of every request record
    uint32_t size;    // whole record, header included
    uint32_t kind;    // 0 to 24
    uint32_t cookie;  // the host's cookie, set by GateCall
};

struct GateDataRecord {  // kind 1, supplied by the caller
    GateRequest header;
    char payload[GATE_DATA_PAYLOAD];  // host: the current file's path first
};

struct GateKind2Record {  // kind 2, supplied by the caller
    GateRequest header;
    char text[16];           // the text itself, not its address
    uint8_t callerBytes[4];  // never written by the wrapper
};

struct GateKind3Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t answer;
};

struct GateWordRecord {  // kinds 4, 15
    GateRequest header;
    uint32_t arg1;
};

struct GateWideWordsRecord {  // kinds 6, 7
    GateRequest header;
    uint64_t arg1;
    uint32_t arg3;  // the third parameter comes first
    uint32_t arg2;
};

struct GateMessageRecord {  // kind 8
    GateRequest header;
    uint32_t title;  // address of the title text
    uint32_t text;   // address of the message text
};

struct GateListRecord {  // kind 9
    GateRequest header;
    uint32_t title;  // address of the title text
    uint32_t lines;  // address of the array of text addresses
    uint32_t count;
    uint32_t value;
    uint32_t reserved;
    uint32_t block[4];  // copied from the caller's block, or zeros
    uint32_t answer;    // copied to the caller's result slot
};

struct GateKind10Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t arg2;
    uint32_t arg3;
    uint32_t arg4;
    uint32_t arg5;
    uint32_t block[4];  // the sixth parameter's block, or zeros
    uint32_t answer;    // copied to the seventh parameter's slot
    uint32_t arg8;
    uint32_t arg9;
};

struct GateKind11Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t arg2;
    uint32_t arg3;
};

struct GateWaitShowRecord {  // kind 12
    GateRequest header;
    uint32_t text;  // address of the notice's text
};

struct GateKind16Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t arg2;
    uint32_t arg3;
    uint32_t arg4;
    uint32_t inOut;
};

struct GateKind17Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t arg2;
};

struct GateKind18Record {
    GateRequest header;
    uint32_t arg1;
    uint32_t arg2;
    uint32_t answer;
};

struct GateKind19Record {
    GateRequest header;
    uint64_t arg1;
    uint64_t arg2;
};

struct GateKind20Record {  // all sub-codes
    GateRequest header;
    uint32_t subCode;
    uint64_t value64;  // host for sub-code 38, preset all ones
    uint32_t flags;    // bits 0 and 1 only; host may set bit 0 (38)
    uint32_t value;
    uint32_t extra;
    uint8_t reserved[16];
};

struct GateWideQueryRecord {  // kinds 21, 22
    GateRequest header;
    uint64_t arg1;
    uint64_t answer;
};

struct GateKind23Record {
    GateRequest header;
    uint32_t arg1;
    uint64_t arg2;
    uint32_t arg3;
    uint32_t arg4;
    uint32_t arg5;
    uint64_t answer;
};

struct GateKind24Record {
    GateRequest header;
    uint64_t arg1;
    uint32_t arg2;
    uint8_t arg3;
};

#pragma pack(pop)

// Records carry addresses as 32-bit fields; the module is 32-bit, so every
// pointer fits.
inline uint32_t GateAddress(const void* pointer) {
    static_assert(sizeof(pointer) == 4, "the host interface is 32-bit");
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

static_assert(sizeof(GateRequest) == 12);
static_assert(offsetof(GateRequest, size) == 0);
static_assert(offsetof(GateRequest, kind) == 4);
static_assert(offsetof(GateRequest, cookie) == 8);

static_assert(sizeof(GateDataRecord) == 312);
static_assert(offsetof(GateDataRecord, payload) == 12);

static_assert(sizeof(GateKind2Record) == 32);
static_assert(offsetof(GateKind2Record, text) == 12);
static_assert(offsetof(GateKind2Record, callerBytes) == 28);

static_assert(sizeof(GateKind3Record) == 20);
static_assert(offsetof(GateKind3Record, arg1) == 12);
static_assert(offsetof(GateKind3Record, answer) == 16);

static_assert(sizeof(GateWordRecord) == 16);
static_assert(offsetof(GateWordRecord, arg1) == 12);

static_assert(sizeof(GateWideWordsRecord) == 28);
static_assert(offsetof(GateWideWordsRecord, arg1) == 12);
static_assert(offsetof(GateWideWordsRecord, arg3) == 20);
static_assert(offsetof(GateWideWordsRecord, arg2) == 24);

static_assert(sizeof(GateMessageRecord) == 20);
static_assert(offsetof(GateMessageRecord, title) == 12);
static_assert(offsetof(GateMessageRecord, text) == 16);

static_assert(sizeof(GateListRecord) == 52);
static_assert(offsetof(GateListRecord, title) == 12);
static_assert(offsetof(GateListRecord, lines) == 16);
static_assert(offsetof(GateListRecord, count) == 20);
static_assert(offsetof(GateListRecord, value) == 24);
static_assert(offsetof(GateListRecord, reserved) == 28);
static_assert(offsetof(GateListRecord, block) == 32);
static_assert(offsetof(GateListRecord, answer) == 48);

static_assert(sizeof(GateKind10Record) == 60);
static_assert(offsetof(GateKind10Record, arg1) == 12);
static_assert(offsetof(GateKind10Record, arg2) == 16);
static_assert(offsetof(GateKind10Record, arg3) == 20);
static_assert(offsetof(GateKind10Record, arg4) == 24);
static_assert(offsetof(GateKind10Record, arg5) == 28);
static_assert(offsetof(GateKind10Record, block) == 32);
static_assert(offsetof(GateKind10Record, answer) == 48);
static_assert(offsetof(GateKind10Record, arg8) == 52);
static_assert(offsetof(GateKind10Record, arg9) == 56);

static_assert(sizeof(GateKind11Record) == 24);
static_assert(offsetof(GateKind11Record, arg1) == 12);
static_assert(offsetof(GateKind11Record, arg2) == 16);
static_assert(offsetof(GateKind11Record, arg3) == 20);

static_assert(sizeof(GateWaitShowRecord) == 16);
static_assert(offsetof(GateWaitShowRecord, text) == 12);

static_assert(sizeof(GateKind16Record) == 32);
static_assert(offsetof(GateKind16Record, arg1) == 12);
static_assert(offsetof(GateKind16Record, arg2) == 16);
static_assert(offsetof(GateKind16Record, arg3) == 20);
static_assert(offsetof(GateKind16Record, arg4) == 24);
static_assert(offsetof(GateKind16Record, inOut) == 28);

static_assert(sizeof(GateKind17Record) == 20);
static_assert(offsetof(GateKind17Record, arg1) == 12);
static_assert(offsetof(GateKind17Record, arg2) == 16);

static_assert(sizeof(GateKind18Record) == 24);
static_assert(offsetof(GateKind18Record, arg1) == 12);
static_assert(offsetof(GateKind18Record, arg2) == 16);
static_assert(offsetof(GateKind18Record, answer) == 20);

static_assert(sizeof(GateKind19Record) == 28);
static_assert(offsetof(GateKind19Record, arg1) == 12);
static_assert(offsetof(GateKind19Record, arg2) == 20);

static_assert(sizeof(GateKind20Record) == 52);
static_assert(offsetof(GateKind20Record, subCode) == 12);
static_assert(offsetof(GateKind20Record, value64) == 16);
static_assert(offsetof(GateKind20Record, flags) == 24);
static_assert(offsetof(GateKind20Record, value) == 28);
static_assert(offsetof(GateKind20Record, extra) == 32);
static_assert(offsetof(GateKind20Record, reserved) == 36);

static_assert(sizeof(GateWideQueryRecord) == 28);
static_assert(offsetof(GateWideQueryRecord, arg1) == 12);
static_assert(offsetof(GateWideQueryRecord, answer) == 20);

static_assert(sizeof(GateKind23Record) == 44);
static_assert(offsetof(GateKind23Record, arg1) == 12);
static_assert(offsetof(GateKind23Record, arg2) == 16);
static_assert(offsetof(GateKind23Record, arg3) == 24);
static_assert(offsetof(GateKind23Record, arg4) == 28);
static_assert(offsetof(GateKind23Record, arg5) == 32);
static_assert(offsetof(GateKind23Record, answer) == 36);

static_assert(sizeof(GateKind24Record) == 25);
static_assert(offsetof(GateKind24Record, arg1) == 12);
static_assert(offsetof(GateKind24Record, arg2) == 20);
static_assert(offsetof(GateKind24Record, arg3) == 24);
