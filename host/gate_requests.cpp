// One wrapper per request kind, kind 20 apart (gate_kind20.cpp). Each clears
// its record, fills it, presets the host's fields and sends it once.
#include "host/gate_send.h"

namespace {

int32_t SendHeaderOnly(uint32_t kind) {
    GateRequest record = {sizeof(GateRequest), kind, 0};
    return GateCall(&record);
}

int32_t SendWord(uint32_t kind, uint32_t value) {
    GateWordRecord record{};
    GateStart(record, kind);
    record.value = value;
    return GateSend(record);
}

int32_t SendPair(uint32_t kind, uint32_t first, uint32_t second) {
    GatePairRecord record{};
    GateStart(record, kind);
    record.first = first;
    record.second = second;
    return GateSend(record);
}

int32_t SendSpan(uint32_t kind, uint64_t position, uint32_t second,
                 uint32_t third) {
    GateSpanRecord record{};
    GateStart(record, kind);
    record.position = position;
    record.third = third;    // the third parameter comes first in the record
    record.second = second;
    return GateSend(record);
}

uint64_t SendLookup(uint32_t kind, uint64_t value) {
    GateLookupRecord record{};
    GateStart(record, kind);
    record.value = value;
    record.answer = ~0ull;
    GateSend(record);
    return record.answer;
}

}  // namespace

int32_t GateKind0() { return SendHeaderOnly(GATE_KIND_0); }

// The caller owns the record: only the header is ours, the payload the host's.
int32_t GateGetData(GateDataRecord* record) {
    GateStart(*record, GATE_GET_DATA);
    return GateSend(*record);
}

// The caller owns the record: only the header and the text field are ours.
int32_t GateKind2SetText(GateTextRecord* record, const char* text) {
    GateStart(*record, GATE_KIND_2);
    GateCopyText(record->text, text, sizeof(record->text));
    return GateSend(*record);
}

uint32_t GateKind3Query(uint32_t value) {
    GateQueryRecord record{};
    GateStart(record, GATE_KIND_3);
    record.value = value;
    GateSend(record);
    return record.answer;
}

int32_t GateKind4(uint32_t value) { return SendWord(GATE_KIND_4, value); }

int32_t GateKind5() { return SendHeaderOnly(GATE_KIND_5); }

int32_t GateKind6(uint64_t position, uint32_t second, uint32_t third) {
    return SendSpan(GATE_KIND_6, position, second, third);
}

int32_t GateKind7(uint64_t position, uint32_t second, uint32_t third) {
    return SendSpan(GATE_KIND_7, position, second, third);
}

int32_t GateMessage(const char* title, const char* text) {
    return SendPair(GATE_MESSAGE, GateAddress(title), GateAddress(text));
}

int32_t GateList(const char* title, const char* const* lines, uint32_t count,
                 uint32_t value, const uint32_t* block, uint32_t* resultSlot) {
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

int32_t GateKind10(uint32_t first, uint32_t second, uint32_t third,
                   uint32_t fourth, uint32_t fifth, const uint32_t* block,
                   uint32_t* resultSlot, uint32_t eighth, uint32_t ninth) {
    GateListExRecord record{};
    GateStart(record, GATE_KIND_10);
    record.first = first;
    record.second = second;
    record.third = third;
    record.fourth = fourth;
    record.fifth = fifth;
    GateCopyBlock(record.block, block);
    record.eighth = eighth;
    record.ninth = ninth;
    int32_t result = GateSend(record);
    if (resultSlot) *resultSlot = record.answer;
    return result;
}

int32_t GateKind11(uint32_t first, uint32_t second, uint32_t third) {
    GateTripleRecord record{};
    GateStart(record, GATE_KIND_11);
    record.first = first;
    record.second = second;
    record.third = third;
    return GateSend(record);
}

int32_t GateWaitShow(const char* text) {
    return SendWord(GATE_WAIT_SHOW, GateAddress(text));
}

int32_t GateWaitClose() { return SendHeaderOnly(GATE_WAIT_CLOSE); }

int32_t GateKind14() { return SendHeaderOnly(GATE_KIND_14); }

int32_t GateKind15(uint32_t value) { return SendWord(GATE_KIND_15, value); }

// `inOut` is required: it is read before and written after, whatever the result.
int32_t GateKind16Exchange(uint32_t first, uint32_t second, uint32_t third,
                           uint32_t fourth, uint32_t* inOut) {
    GateExchangeRecord record{};
    GateStart(record, GATE_KIND_16);
    record.first = first;
    record.second = second;
    record.third = third;
    record.fourth = fourth;
    record.inOut = *inOut;
    int32_t result = GateSend(record);
    *inOut = record.inOut;
    return result;
}

int32_t GateKind17(uint32_t first, uint32_t second) {
    return SendPair(GATE_KIND_17, first, second);
}

uint32_t GateKind18Query(uint32_t first, uint32_t second) {
    GatePairQueryRecord record{};
    GateStart(record, GATE_KIND_18);
    record.first = first;
    record.second = second;
    GateSend(record);
    return record.answer;
}

int32_t GateKind19Range(uint64_t first, uint64_t second) {
    GateRangeRecord record{};
    GateStart(record, GATE_KIND_19);
    record.first = first;
    record.second = second;
    return GateSend(record);
}

int32_t GateKind19AllOnes() { return GateKind19Range(~0ull, ~0ull); }

uint64_t GateKind21Query(uint64_t value) {
    return SendLookup(GATE_KIND_21, value);
}

uint64_t GateKind22Query(uint64_t value) {
    return SendLookup(GATE_KIND_22, value);
}

uint64_t GateKind23Query(uint32_t first, uint64_t second, uint32_t third,
                         uint32_t fourth, uint32_t fifth) {
    GateLocateRecord record{};
    GateStart(record, GATE_KIND_23);
    record.first = first;
    record.second = second;
    record.third = third;
    record.fourth = fourth;
    record.fifth = fifth;
    record.answer = ~0ull;
    GateSend(record);
    return record.answer;
}

uint64_t GateKind23Default() { return GateKind23Query(1, 0, 0, 0, 0); }

int32_t GateKind24(uint64_t position, uint32_t value, uint8_t byte) {
    GateByteRecord record{};
    GateStart(record, GATE_KIND_24);
    record.position = position;
    record.value = value;
    record.byte = byte;
    return GateSend(record);
}
