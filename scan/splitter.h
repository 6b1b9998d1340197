// Cuts the scanner's captured text into lines for the host's list window.
#pragma once

#include "scan/scan_limits.h"

// Cuts `text` in place at each CR (the character after it is taken as the LF
// of a CR LF pair and skipped) into at most MAX_RESULT_LINES lines, pointed
// to from `lines`. Returns the count, 1 to MAX_RESULT_LINES: a text without
// a CR, or an empty one, is one line.
int32_t SplitLines(char* text, ResultLines& lines);
