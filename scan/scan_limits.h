// Sizes and times shared by the scan command, the runner and the splitter.
#pragma once

#include <cstdint>

constexpr uint32_t SCAN_WAIT_MS = 3000;      // waited for the scanner to end
constexpr uint32_t SCAN_GIVE_UP_MS = 30000;  // the most it may hold the host, ending it too
constexpr uint32_t SCAN_OUTPUT_MAX = 4096;   // capture buffer, terminator included
constexpr int32_t MAX_RESULT_LINES = 10;     // lines shown at most

// The caller's capture buffer. The runner reads at most SCAN_OUTPUT_MAX - 1
// bytes into it, so the text always ends with a NUL inside these bytes.
typedef char ScanOutput[SCAN_OUTPUT_MAX];
typedef char* ResultLines[MAX_RESULT_LINES];
