// The child process of the runner tests: what it writes, and when, is chosen
// by its first argument. Copied as qvrc.exe, it is a scanner that hangs: the
// mode "hang", with the scanned file's path as where to leave its id. Every
// mode ends by itself: a watchdog ends the process if it is still there
// after a while (past the module's give-up time), whatever it is doing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD WATCHDOG_MS = 60000;

bool Write(HANDLE handle, const std::string& text) {
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) && written == text.size();
}

void WriteLines(HANDLE handle, int count, char** lines) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(lines[i]) + "\r\n";
    Write(handle, text);
}

// Writes `total` bytes, or until a write fails, then says it ended by
// creating `marker`.
void Flood(long total, const char* marker) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string chunk(4096, 'x');
    for (long sent = 0; sent < total && Write(out, chunk); sent += chunk.size()) {
    }
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Leaves its process id in `path`, then neither writes nor ends.
void Hang(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string id = std::to_string(GetCurrentProcessId());
    Write(file, id);
    CloseHandle(file);
    Sleep(INFINITE);
}

bool CalledAsScanner() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    name = name.substr(name.find_last_of('\\') + 1);
    return lstrcmpiA(name.c_str(), "qvrc.exe") == 0;
}

DWORD WINAPI Watchdog(void*) {
    Sleep(WATCHDOG_MS);
    ExitProcess(99);
}

}  // namespace

int main(int argc, char** argv) {
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    if (CalledAsScanner() && argc > 1) Hang(argv[1]);
    std::string mode = argc > 1 ? argv[1] : "";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (mode == "out") {
        WriteLines(out, argc - 2, argv + 2);
    } else if (mode == "err") {
        WriteLines(err, argc - 2, argv + 2);
    } else if (mode == "both") {  // interleaved, in this order
        Write(out, "out1\r\n");
        Write(err, "err1\r\n");
        Write(out, "out2\r\n");
    } else if (mode == "none") {
    } else if (mode == "nul") {
        Write(out, std::string("ab\0cd\r\n", 7));
    } else if (mode == "sleep" && argc > 3) {
        Sleep(std::atoi(argv[2]));
        WriteLines(out, argc - 3, argv + 3);
    } else if (mode == "hang" && argc > 2) {
        Hang(argv[2]);
    } else if (mode == "flood" && argc > 3) {
        Flood(std::atol(argv[2]), argv[3]);
    } else {
        std::fprintf(stderr, "scan_child: unknown mode '%s'\n", mode.c_str());
        return 2;
    }
    return 0;
}
