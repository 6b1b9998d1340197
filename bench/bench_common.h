// What the benchmarks share: a clock, and a program started as the module
// starts the scanner, in a hidden console of its own.
#pragma once

#include <windows.h>

// Seconds since some fixed moment, from the performance counter.
inline double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Starts `commandLine` in a hidden console of its own, its standard output
// and error into `output` (inheritable); false when it cannot start.
inline bool StartHidden(char* commandLine, HANDLE output, PROCESS_INFORMATION& process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = startup.hStdError = output;
    process = {};
    return CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                          nullptr, &startup, &process);
}
