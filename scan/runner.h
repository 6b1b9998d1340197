// Runs the scanner as a hidden child process and captures what it writes.
#pragma once

#include "scan/scan_limits.h"

// Starts `commandLine` with standard output and standard error in one pipe,
// waits up to SCAN_WAIT_MS for it, then until it has written or ended, and
// takes one read of its output into `output` as NUL-terminated text (zeros
// behind it). True when that read was taken. False when the child was not
// started, or when it had neither written nor ended `giveUpMs` after its
// start: then the child has been ended. After false `output` is untouched.
bool RunScanner(char* commandLine, ScanOutput& output, uint32_t giveUpMs);
