// The host interface's limits, each written once. The records, the module,
// the reference host and the tests all take them from here.
#pragma once

#include <cstdint>

// Bytes of the kind-1 payload that the host fills; the current file's path
// comes first, with its NUL inside the payload.
constexpr uint32_t GATE_DATA_PAYLOAD = 300;

// Characters of that path: the payload less the NUL.
constexpr uint32_t GATE_FILE_PATH_MAX = GATE_DATA_PAYLOAD - 1;

// Least size of the host's EntryRecord that the module accepts; the
// reference host passes a record of exactly this size.
constexpr uint32_t ENTRY_RECORD_MIN = 140;
