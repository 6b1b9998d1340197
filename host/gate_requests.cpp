// One wrapper per request kind, kind 20 apart (gate_kind20.cpp). Each clears
// its record, fills it, presets the host's fields and sends it once.
#include "host/gate_send.h"

namespace {

// The record is the bare header, so it goes straight to GateCall; GateStart and GateSend need a
// record with a `header` member.
int32_t SendHeaderOnly(uint32_t kind) {
    GateRequest record = {sizeof(GateRequest), kind, 0};
    return GateCall(&record);
}

int32_t SendWord(uint32_t kind, uint32_t arg1) {
    GateWordRecord record{};
    GateStart(record, kind);
    record.arg1 = arg1;
    return GateSend(record);
}

int32_t SendWideWords(uint32_t kind, uint64_t arg1, uint32_t arg2, uint32_t arg3) {
    GateWideWordsRecord record{};
    GateStart(record, kind);
    record.arg1 = arg1;
    record.arg3 = arg3;  // the arg3 parameter comes arg1 in the record
    record.arg2 = arg2;
    return GateSend(record);
}

// The host's result is dropped here. A caller that needs it can read GateLastResult, until the
// next request replaces it.
uint64_t SendWideQuery(uint32_t kind, uint64_t arg1) {
    GateWideQueryRecord record{};
    GateStart(record, kind);
    record.arg1 = arg1;
    // Set before the send so that an untouched field shows: with no host attached the caller gets
    // 0xFFFFFFFFFFFFFFFF, not 0.
    record.answer = ~0ull;
    GateSend(record);
    return record.answer;
}

}  // namespace

int32_t GateKind0() { return SendHeaderOnly(GATE_KIND_0); }

// The caller owns the record: only the header is ours, the payload the host's.
int32_t GateGetData(GateDataRecord* record) {
    // This record is not cleared first: GateStart sets just size and kind, so with no host the
    // payload still holds what the caller left there. Check the result before reading it.
    GateStart(*record, GATE_GET_DATA);
    return GateSend(*record);
}

// The caller owns the record: only the header and the text field are ours.
int32_t GateKind2SetText(GateKind2Record* record, const char* text) {
    GateStart(*record, GATE_KIND_2);
    // A text that does not fit is cut to leave room for its NUL: a 16-byte field would keep 15
    // characters. `text` is read without a null check.
    GateCopyText(record->text, text, sizeof(record->text));
    return GateSend(*record);
}

uint32_t GateKind3Query(uint32_t arg1) {
    GateKind3Record record{};
    GateStart(record, GATE_KIND_3);
    record.arg1 = arg1;
    GateSend(record);
    // Without a host this is the 0 of the cleared record, where SendWideQuery gives all ones.
    // GateLastResult tells that 0 from one the host answered.
    return record.answer;
}

int32_t GateKind4(uint32_t arg1) { return SendWord(GATE_KIND_4, arg1); }

int32_t GateKind5() { return SendHeaderOnly(GATE_KIND_5); }

int32_t GateKind6(uint64_t arg1, uint32_t arg2, uint32_t arg3) {
    return SendWideWords(GATE_KIND_6, arg1, arg2, arg3);
}

int32_t GateKind7(uint64_t arg1, uint32_t arg2, uint32_t arg3) {
    return SendWideWords(GATE_KIND_7, arg1, arg2, arg3);
}

int32_t GateMessage(const char* title, const char* text) {
    GateMessageRecord record{};
    GateStart(record, GATE_MESSAGE);
    // The record carries addresses, not copies, so both strings must stay valid until the send
    // returns.
    record.title = GateAddress(title);
    record.text = GateAddress(text);
    return GateSend(record);
}

int32_t GateList(const char* title, const char* const* lines, uint32_t count, uint32_t value,
                 const uint32_t* block, uint32_t* resultSlot) {
    GateListRecord record{};
    GateStart(record, GATE_LIST);
    record.title = GateAddress(title);
    record.lines = GateAddress(lines);
    record.count = count;
    record.value = value;
    GateCopyBlock(record.block, block);
    int32_t result = GateSend(record);
    if (resultSlot) *resultSlot = record.answer;
    return result;
}

int32_t GateKind10(uint32_t arg1, uint32_t arg2, uint32_t arg3, uint32_t arg4, uint32_t arg5,
                   const uint32_t* block, uint32_t* resultSlot, uint32_t arg8, uint32_t arg9) {
    GateKind10Record record{};
    GateStart(record, GATE_KIND_10);
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.arg3 = arg3;
    record.arg4 = arg4;
    record.arg5 = arg5;
    GateCopyBlock(record.block, block);
    record.arg8 = arg8;
    record.arg9 = arg9;
    int32_t result = GateSend(record);
    if (resultSlot) *resultSlot = record.answer;
    return result;
}

int32_t GateKind11(uint32_t arg1, uint32_t arg2, uint32_t arg3) {
    GateKind11Record record{};
    GateStart(record, GATE_KIND_11);
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.arg3 = arg3;
    return GateSend(record);
}

int32_t GateWaitShow(const char* text) {
    GateWaitShowRecord record{};
    GateStart(record, GATE_WAIT_SHOW);
    record.text = GateAddress(text);
    return GateSend(record);
}

int32_t GateWaitClose() { return SendHeaderOnly(GATE_WAIT_CLOSE); }

int32_t GateKind14() { return SendHeaderOnly(GATE_KIND_14); }

int32_t GateKind15(uint32_t arg1) { return SendWord(GATE_KIND_15, arg1); }

// `inOut` is required: it is read before and written after, whatever the result.
int32_t GateKind16Exchange(uint32_t arg1, uint32_t arg2, uint32_t arg3, uint32_t arg4,
                           uint32_t* inOut) {
    GateKind16Record record{};
    GateStart(record, GATE_KIND_16);
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.arg3 = arg3;
    record.arg4 = arg4;
    record.inOut = *inOut;
    int32_t result = GateSend(record);
    *inOut = record.inOut;
    return result;
}

int32_t GateKind17(uint32_t arg1, uint32_t arg2) {
    GateKind17Record record{};
    GateStart(record, GATE_KIND_17);
    record.arg1 = arg1;
    record.arg2 = arg2;
    return GateSend(record);
}

uint32_t GateKind18Query(uint32_t arg1, uint32_t arg2) {
    GateKind18Record record{};
    GateStart(record, GATE_KIND_18);
    record.arg1 = arg1;
    record.arg2 = arg2;
    GateSend(record);
    return record.answer;
}

int32_t GateKind19Range(uint64_t arg1, uint64_t arg2) {
    GateKind19Record record{};
    GateStart(record, GATE_KIND_19);
    record.arg1 = arg1;
    record.arg2 = arg2;
    return GateSend(record);
}

int32_t GateKind19AllOnes() { return GateKind19Range(~0ull, ~0ull); }

uint64_t GateKind21Query(uint64_t arg1) { return SendWideQuery(GATE_KIND_21, arg1); }

uint64_t GateKind22Query(uint64_t arg1) { return SendWideQuery(GATE_KIND_22, arg1); }

uint64_t GateKind23Query(uint32_t arg1, uint64_t arg2, uint32_t arg3, uint32_t arg4,
                         uint32_t arg5) {
    GateKind23Record record{};
    GateStart(record, GATE_KIND_23);
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.arg3 = arg3;
    record.arg4 = arg4;
    record.arg5 = arg5;
    record.answer = ~0ull;
    GateSend(record);
    return record.answer;
}

uint64_t GateKind23Default() { return GateKind23Query(1, 0, 0, 0, 0); }

// `arg3` is one byte, so a wider value is cut to its low 8 bits on the way in: 0x101 arrives as 1.
int32_t GateKind24(uint64_t arg1, uint32_t arg2, uint8_t arg3) {
    GateKind24Record record{};
    GateStart(record, GATE_KIND_24);
    record.arg1 = arg1;
    record.arg2 = arg2;
    record.arg3 = arg3;
    return GateSend(record);
}
