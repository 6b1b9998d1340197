// Request kinds, the number at offset 4 of every request record. The five
// that the scan command sends have names of their meaning; the meaning of
// the others is the host's, so they go by number (see gate_records.h).
#pragma once

#include <cstdint>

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

constexpr uint32_t GATE_KIND_COUNT = 25;  // kinds 0 to 24
