// Cuts the scanner's captured text into lines for the host's list window.
#pragma once

#include "scan/scan_limits.h"

// Shown in place of a control byte, which the host's list would show raw.
constexpr char SCAN_CONTROL_PLACEHOLDER = '?';

// Cuts `text` in place into at most MAX_RESULT_LINES lines, pointed to from
// `lines`, and returns the count, 1 to MAX_RESULT_LINES. CR LF, a lone LF
// and a lone CR each end a line (the end becomes a NUL); a last line
// without an end is a line too; the text ends at its first NUL. Control
// bytes (0x01-0x1F and 0x7F, line ends aside) become the placeholder; bytes
// 0x80-0xFF are the host's ANSI text and stay. An empty text is one empty
// line. Past the tenth line the text is left as it was.
int32_t SplitLines(char* text, ResultLines& lines);
