#include "scan/runner.h"

#include <windows.h>

namespace {

constexpr DWORD STARTUP_FLAGS = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;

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

}  // namespace

static_assert(sizeof(STARTUPINFOA) == 68);

bool RunScanner(char* commandLine, ScanOutput& output) {
    HANDLE readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd)) return false;

    PROCESS_INFORMATION process;
    if (!StartChild(commandLine, writeEnd, process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    // The child holds its own copy of the write end; ours must go now, so
    // that the read sees the end of the pipe once the child has ended.
    CloseHandle(writeEnd);

    // Whether the child ended, the time ran out or the wait failed, the one
    // read follows: it takes what the child has written so far.
    WaitForSingleObject(process.hProcess, SCAN_WAIT_MS);
    for (char& byte : output) byte = '\0';
    DWORD bytesRead = 0;
    ReadFile(readEnd, output, SCAN_OUTPUT_MAX - 1, &bytesRead, nullptr);

    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return true;
}
