// Shared by the wrappers: start a zeroed record of a kind and send it.
#pragma once

#include "host/gateway.h"

template <typename Record>
inline void GateStart(Record& record, uint32_t kind) {
    record.header.size = sizeof(Record);
    record.header.kind = kind;
}

template <typename Record>
inline int32_t GateSend(Record& record) {
    return GateCall(&record.header);
}

// The caller's optional block of four values, or zeros when it gives none.
inline void GateCopyBlock(uint32_t (&block)[4], const uint32_t* source) {
    if (!source) return;
    for (int i = 0; i < 4; ++i) block[i] = source[i];
}
