// Runs a program to its end with standard output and standard error caught
// apart, in files, so that neither stream can block the other.
#pragma once

#include <windows.h>

#include "file_bytes.h"

#include <fstream>
#include <sstream>
#include <string>

struct ProgramRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
};

// One command-line argument in double quotes (test paths hold none).
inline std::string Quote(const std::string& text) { return "\"" + text + "\""; }

inline HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The wide command line carries names in any script.
inline ProgramRun RunProgram(std::wstring commandLine, DWORD timeoutMs = 30000) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // A name per run: a grandchild that inherited the files may hold them
    // a moment longer than the program itself.
    static int runs = 0;
    std::string base = std::string(temp) + "run-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++runs);
    std::string outPath = base + ".out", errPath = base + ".err";
    HANDLE out = InheritableFile(outPath), err = InheritableFile(errPath);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    ProgramRun run;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 0xDEAD);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadFileText(outPath);
    run.err = ReadFileText(errPath);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return run;
}

// As the platform's 8-bit calls take it: in the system's code page.
inline ProgramRun RunProgram(const std::string& commandLine, DWORD timeoutMs = 30000) {
    int size = MultiByteToWideChar(CP_ACP, 0, commandLine.c_str(), -1, nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_ACP, 0, commandLine.c_str(), -1, wide.data(), size);
    wide.resize(size - 1);
    return RunProgram(wide, timeoutMs);
}
