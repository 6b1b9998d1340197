// Runs the scanner as a hidden child process and captures what it writes.
#pragma once

#include "scan/scan_limits.h"

// Starts `commandLine` with standard output and standard error in one pipe,
// waits up to SCAN_WAIT_MS for it, and takes one read of its output into
// `output` as NUL-terminated text (zeros behind it). True when the child was
// started; false when it was not, and then `output` is untouched.
bool RunScanner(char* commandLine, ScanOutput& output);
