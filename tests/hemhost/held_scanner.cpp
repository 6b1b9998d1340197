// Stands in for a scanner that takes its time: it runs until the test sets
// the release event, or for at most HELD_SCANNER_LIMIT_MS, and then says
// which of the two it was, in one write.
#include <windows.h>

#include <string>

#include "held_scanner.h"

int main() {
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, HELD_SCANNER_EVENT);
    bool released = release && WaitForSingleObject(release, HELD_SCANNER_LIMIT_MS) == WAIT_OBJECT_0;
    if (release) CloseHandle(release);
    std::string text = released ? "released\r\n" : "not released\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size(), &written, nullptr);
    return 0;
}
