#include "scan/splitter.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char DEL = 0x7F;

bool IsControl(char c) { return (c > '\0' && c < ' ') || c == DEL; }

}  // namespace

int32_t SplitLines(char* text, ResultLines& lines) {
    int32_t count = 0;
    char* lineStart = text;
    char* at = text;
    while (*at != '\0') {
        char c = *at;
        if (c != CR && c != LF) {
            if (IsControl(c)) *at = SCAN_CONTROL_PLACEHOLDER;
            ++at;
            continue;
        }
        lines[count++] = lineStart;
        *at++ = '\0';
        if (count == MAX_RESULT_LINES) return count;
        if (c == CR && *at == LF) ++at;  // the LF of a CR LF pair ends no line of its own
        lineStart = at;
    }
    // The last line had no end; an empty text is still one (empty) line.
    if (lineStart != at || count == 0) lines[count++] = lineStart;
    return count;
}
