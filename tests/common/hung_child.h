// The hanging scanner that scan_child plays ("hang" mode, or copied as
// qvrc.exe) leaves its process id in a file: whether it still runs.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "file_bytes.h"
#include "run_program.h"

// A file name of this test process's own under the temporary folder, with
// no file there yet: Wine gives out small process ids again, so an earlier
// run's file of the same name would stand for a child that never wrote it.
inline std::string TempFile(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
    DeleteFileA(path.c_str());
    return path;
}

inline bool LeftItsId(const std::string& idFile) { return !ReadFileText(idFile).empty(); }

// The process whose id the file holds is still running.
inline bool StillRunning(const std::string& idFile) {
    DWORD id = std::strtoul(ReadFileText(idFile).c_str(), nullptr, 10);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr) return false;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}
