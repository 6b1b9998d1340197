#include "scan/runner.h"

#include <windows.h>

namespace {

constexpr DWORD STARTUP_FLAGS = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
constexpr DWORD POLL_SLICE_MS = 20;     // how late a first output may be noticed
constexpr DWORD END_WAIT_MS = 5000;     // for a child we ended to be gone
constexpr UINT GIVEN_UP_EXIT_CODE = 0xDEAD;

// Both ends are created inheritable; the read end is then withheld from the
// child. A child holding the read end keeps the pipe alive after we let go
// of it and blocks for ever in a write that no longer fits; without it, that
// write fails and the child can end.
bool CreateOutputPipe(HANDLE& readEnd, HANDLE& writeEnd) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return false;
    if (SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) return true;
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return false;
}

bool StartChild(char* commandLine, HANDLE output, PROCESS_INFORMATION& process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTUP_FLAGS;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    process = {};
    return CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE,
                          CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                          &process) != FALSE;
}

// True when a read would return at once: output is waiting, or every write
// end is closed. Any other failure tells nothing, so it is not taken as
// leave to read.
bool ReadWouldNotBlock(HANDLE readEnd) {
    DWORD available = 0;
    if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
        return available > 0;
    return GetLastError() == ERROR_BROKEN_PIPE;
}

// A blocking read could wait for ever on a child that neither writes nor
// ends, and a thread to abandon it would outlive the call. So the pipe is
// polled, and between polls we wait on the child in short slices: its end
// closes its write end, and is seen at once. Once it has ended (a child of
// its own may still hold the pipe), plain sleeps take the slices' place.
// False when neither output nor the end of the pipe came `giveUpMs` after
// `startTick`.
bool AwaitOutput(HANDLE readEnd, HANDLE process, DWORD startTick, DWORD giveUpMs) {
    bool childEnded = false;
    for (;;) {
        if (ReadWouldNotBlock(readEnd)) return true;
        DWORD elapsed = GetTickCount() - startTick;
        if (elapsed >= giveUpMs) return false;
        DWORD slice = giveUpMs - elapsed < POLL_SLICE_MS ? giveUpMs - elapsed : POLL_SLICE_MS;
        if (childEnded)
            Sleep(slice);
        else
            childEnded = WaitForSingleObject(process, slice) != WAIT_TIMEOUT;
    }
}

// A hung child is ours to end: nothing else would ever see it. The wait is
// bounded, as ending is asynchronous and must not hold the caller either.
void EndChild(HANDLE process) {
    if (TerminateProcess(process, GIVEN_UP_EXIT_CODE))
        WaitForSingleObject(process, END_WAIT_MS);
}

void CloseChild(const PROCESS_INFORMATION& process) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

static_assert(sizeof(STARTUPINFOA) == 68);

bool RunScanner(char* commandLine, ScanOutput& output, uint32_t giveUpMs) {
    HANDLE readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd)) return false;

    PROCESS_INFORMATION process;
    if (!StartChild(commandLine, writeEnd, process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    DWORD startTick = GetTickCount();
    // The child holds its own copy of the write end; ours must go now, so
    // that the pipe ends once the child has ended.
    CloseHandle(writeEnd);

    // Whether the child ended, the time ran out or the wait failed, the
    // child is then waited for only until the read would not block.
    WaitForSingleObject(process.hProcess, SCAN_WAIT_MS);
    if (!AwaitOutput(readEnd, process.hProcess, startTick, giveUpMs)) {
        EndChild(process.hProcess);
        CloseChild(process);
        CloseHandle(readEnd);
        return false;
    }
    for (char& byte : output) byte = '\0';
    DWORD bytesRead = 0;
    ReadFile(readEnd, output, SCAN_OUTPUT_MAX - 1, &bytesRead, nullptr);

    CloseChild(process);
    CloseHandle(readEnd);
    return true;
}
