#include "scan/splitter.h"

#include <windows.h>

int32_t SplitLines(char* text, ResultLines& lines) {
    int32_t length = lstrlenA(text);
    int32_t count = 0;
    int32_t position = 0;
    char* lineStart = text;
    while (position < length) {
        if (text[position] != '\r') {
            ++position;
            continue;
        }
        lines[count++] = lineStart;
        text[position] = '\0';
        if (count == MAX_RESULT_LINES) return count;
        position += 2;  // past the CR and the LF of its pair
        lineStart = text + position;
    }
    if (count >= 1) return count;
    lines[0] = text;  // no CR at all: the whole text is the one line
    return 1;
}
