// Runs the scanner as a hidden child process and captures what it writes.
#pragma once

#include <cstdint>

#include "scan/scan_limits.h"

constexpr uint32_t SCAN_GRACE_MS = 500;     // for a child still running once read, to end
constexpr uint32_t SCAN_END_WAIT_MS = 500;  // for the processes we ended to be gone

// Starts `commandLine` with standard output and standard error in one pipe
// and takes one read of its output into `output` as NUL-terminated text
// (zeros behind it). The read comes once the pipe holds all it takes, the
// child has ended or SCAN_WAIT_MS have passed; if by then the child has
// neither written nor ended, once it does. The child (and anything it
// started) still running after the read has no reader any more: it gets
// SCAN_GRACE_MS to end, then it is ended. True when the output was taken
// and the child did not crash. False when the child was not started
// (`output` untouched), crashed (it ended by an unhandled exception, or a
// debugger, the platform's crash handler, holds it: `output` is not to be
// shown), or had neither written nor ended in time: then it was ended.
// The call takes at most `giveUpMs` (and a few milliseconds) in all.
bool RunScanner(wchar_t* commandLine, ScanOutput& output, uint32_t giveUpMs);
