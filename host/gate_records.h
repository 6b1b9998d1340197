// Request records exchanged with the host. Packed little-endian layouts with
// 32-bit addresses; the offsets are the host's format and are pinned below so
// that they cannot drift. Fields marked "host" are written by the host.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct GateRequest {          // header of every request record
    uint32_t size;            // whole record, header included
    uint32_t kind;            // 0 to 24
    uint32_t cookie;          // the host's cookie, set by GateCall
};

struct GateDataRecord {       // kind 1, supplied by the caller
    GateRequest header;
    char payload[300];        // host: the current file's path first
};

struct GateTextRecord {       // kind 2, supplied by the caller
    GateRequest header;
    char text[16];            // the text itself, not its address
    uint8_t callerBytes[4];   // never written by the wrapper
};

struct GateWordRecord {       // kinds 4, 12, 15
    GateRequest header;
    uint32_t value;
};

struct GatePairRecord {       // kinds 8, 17
    GateRequest header;
    uint32_t first;
    uint32_t second;
};

struct GateQueryRecord {      // kind 3
    GateRequest header;
    uint32_t value;
    uint32_t answer;          // host, preset 0
};

struct GateTripleRecord {     // kind 11
    GateRequest header;
    uint32_t first;
    uint32_t second;
    uint32_t third;
};

struct GatePairQueryRecord {  // kind 18
    GateRequest header;
    uint32_t first;
    uint32_t second;
    uint32_t answer;          // host, preset 0
};

struct GateSpanRecord {       // kinds 6, 7
    GateRequest header;
    uint64_t position;        // P1
    uint32_t third;           // P3
    uint32_t second;          // P2
};

struct GateListRecord {       // kind 9
    GateRequest header;
    uint32_t title;           // address of the title text
    uint32_t lines;           // address of the array of text addresses
    uint32_t count;
    uint32_t value;
    uint32_t reserved;        // always zero
    uint32_t block[4];        // copied from the caller's block, or zeros
    uint32_t answer;          // host, preset 0
};

struct GateListExRecord {     // kind 10
    GateRequest header;
    uint32_t first;
    uint32_t second;
    uint32_t third;
    uint32_t fourth;
    uint32_t fifth;
    uint32_t block[4];        // copied from the caller's block, or zeros
    uint32_t answer;          // host, preset 0
    uint32_t eighth;
    uint32_t ninth;
};

struct GateExchangeRecord {   // kind 16
    GateRequest header;
    uint32_t first;
    uint32_t second;
    uint32_t third;
    uint32_t fourth;
    uint32_t inOut;           // caller's value in, host's value out
};

struct GateRangeRecord {      // kind 19
    GateRequest header;
    uint64_t first;
    uint64_t second;
};

struct GateControlRecord {    // kind 20, all sub-codes
    GateRequest header;
    uint32_t subCode;
    uint64_t value64;         // host for sub-code 38, preset all ones
    uint32_t flags;           // bits 0 and 1 only; host may set bit 0 (38)
    uint32_t value;
    uint32_t extra;
    uint8_t reserved[16];     // always zero
};

struct GateLookupRecord {     // kinds 21, 22
    GateRequest header;
    uint64_t value;
    uint64_t answer;          // host, preset all ones
};

struct GateLocateRecord {     // kind 23
    GateRequest header;
    uint32_t first;
    uint64_t second;
    uint32_t third;
    uint32_t fourth;
    uint32_t fifth;
    uint64_t answer;          // host, preset all ones
};

struct GateByteRecord {       // kind 24
    GateRequest header;
    uint64_t position;
    uint32_t value;
    uint8_t byte;
};

#pragma pack(pop)

static_assert(sizeof(GateRequest) == 12);
static_assert(offsetof(GateRequest, size) == 0);
static_assert(offsetof(GateRequest, kind) == 4);
static_assert(offsetof(GateRequest, cookie) == 8);

static_assert(sizeof(GateDataRecord) == 312);
static_assert(offsetof(GateDataRecord, payload) == 12);

static_assert(sizeof(GateTextRecord) == 32);
static_assert(offsetof(GateTextRecord, text) == 12);
static_assert(offsetof(GateTextRecord, callerBytes) == 28);

static_assert(sizeof(GateWordRecord) == 16);
static_assert(offsetof(GateWordRecord, value) == 12);

static_assert(sizeof(GatePairRecord) == 20);
static_assert(offsetof(GatePairRecord, first) == 12);
static_assert(offsetof(GatePairRecord, second) == 16);

static_assert(sizeof(GateQueryRecord) == 20);
static_assert(offsetof(GateQueryRecord, value) == 12);
static_assert(offsetof(GateQueryRecord, answer) == 16);

static_assert(sizeof(GateTripleRecord) == 24);
static_assert(offsetof(GateTripleRecord, first) == 12);
static_assert(offsetof(GateTripleRecord, second) == 16);
static_assert(offsetof(GateTripleRecord, third) == 20);

static_assert(sizeof(GatePairQueryRecord) == 24);
static_assert(offsetof(GatePairQueryRecord, first) == 12);
static_assert(offsetof(GatePairQueryRecord, second) == 16);
static_assert(offsetof(GatePairQueryRecord, answer) == 20);

static_assert(sizeof(GateSpanRecord) == 28);
static_assert(offsetof(GateSpanRecord, position) == 12);
static_assert(offsetof(GateSpanRecord, third) == 20);
static_assert(offsetof(GateSpanRecord, second) == 24);

static_assert(sizeof(GateListRecord) == 52);
static_assert(offsetof(GateListRecord, title) == 12);
static_assert(offsetof(GateListRecord, lines) == 16);
static_assert(offsetof(GateListRecord, count) == 20);
static_assert(offsetof(GateListRecord, value) == 24);
static_assert(offsetof(GateListRecord, reserved) == 28);
static_assert(offsetof(GateListRecord, block) == 32);
static_assert(offsetof(GateListRecord, answer) == 48);

static_assert(sizeof(GateListExRecord) == 60);
static_assert(offsetof(GateListExRecord, first) == 12);
static_assert(offsetof(GateListExRecord, second) == 16);
static_assert(offsetof(GateListExRecord, third) == 20);
static_assert(offsetof(GateListExRecord, fourth) == 24);
static_assert(offsetof(GateListExRecord, fifth) == 28);
static_assert(offsetof(GateListExRecord, block) == 32);
static_assert(offsetof(GateListExRecord, answer) == 48);
static_assert(offsetof(GateListExRecord, eighth) == 52);
static_assert(offsetof(GateListExRecord, ninth) == 56);

static_assert(sizeof(GateExchangeRecord) == 32);
static_assert(offsetof(GateExchangeRecord, first) == 12);
static_assert(offsetof(GateExchangeRecord, second) == 16);
static_assert(offsetof(GateExchangeRecord, third) == 20);
static_assert(offsetof(GateExchangeRecord, fourth) == 24);
static_assert(offsetof(GateExchangeRecord, inOut) == 28);

static_assert(sizeof(GateRangeRecord) == 28);
static_assert(offsetof(GateRangeRecord, first) == 12);
static_assert(offsetof(GateRangeRecord, second) == 20);

static_assert(sizeof(GateControlRecord) == 52);
static_assert(offsetof(GateControlRecord, subCode) == 12);
static_assert(offsetof(GateControlRecord, value64) == 16);
static_assert(offsetof(GateControlRecord, flags) == 24);
static_assert(offsetof(GateControlRecord, value) == 28);
static_assert(offsetof(GateControlRecord, extra) == 32);
static_assert(offsetof(GateControlRecord, reserved) == 36);

static_assert(sizeof(GateLookupRecord) == 28);
static_assert(offsetof(GateLookupRecord, value) == 12);
static_assert(offsetof(GateLookupRecord, answer) == 20);

static_assert(sizeof(GateLocateRecord) == 44);
static_assert(offsetof(GateLocateRecord, first) == 12);
static_assert(offsetof(GateLocateRecord, second) == 16);
static_assert(offsetof(GateLocateRecord, third) == 24);
static_assert(offsetof(GateLocateRecord, fourth) == 28);
static_assert(offsetof(GateLocateRecord, fifth) == 32);
static_assert(offsetof(GateLocateRecord, answer) == 36);

static_assert(sizeof(GateByteRecord) == 25);
static_assert(offsetof(GateByteRecord, position) == 12);
static_assert(offsetof(GateByteRecord, value) == 20);
static_assert(offsetof(GateByteRecord, byte) == 24);
