// The child process of the runner tests: what it writes, and when, and how
// it ends (crashes, hangs, a grandchild left holding the pipe), is chosen by
// its first argument. Copied as qvrc.exe, it is a scanner that plays the
// mode the scanned file names (see ScannerPlay), by default one that hangs
// and leaves its id in that file. Every
// mode ends by itself: a watchdog ends the process if it is still there
// after a while (past the module's give-up time), whatever it is doing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "scan/scan_limits.h"

namespace {

constexpr DWORD WATCHDOG_MS = 60000;
constexpr size_t FULL_READ = SCAN_OUTPUT_MAX - 1;  // what the reader takes in its one read

bool Write(HANDLE handle, const std::string& text) {
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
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

// A null write: an unhandled access violation. With `quiet`, as our scanner
// does, no crash dialog; Wine still writes its crash report into the pipe.
[[noreturn]] void Crash(bool quiet) {
    if (quiet) SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    *static_cast<volatile int*>(nullptr) = 1;
    ExitProcess(0);
}

volatile bool deeper = true;  // always; the compiler may not know it

int Recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + frame[0] : frame[0];
}

// A crash 300 calls deep, whose report (a frame a line) overfills the pipe.
int CrashDeep(int depth) {
    volatile char frame[64];
    frame[0] = static_cast<char>(depth);
    if (depth == 300) Crash(false);
    return deeper ? CrashDeep(depth + 1) + frame[0] : frame[0];
}

// An unhandled stack overflow, quiet as our scanner would be.
[[noreturn]] void Overflow() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    Recurse(0);
    ExitProcess(0);
}

// The bytes `text` stands for: \r, \n, \0 and \xHH, all else as it is.
std::string Unescape(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        char kind = text[++i];
        if (kind == 'r')
            bytes += '\r';
        else if (kind == 'n')
            bytes += '\n';
        else if (kind == '0')
            bytes += '\0';
        else if (kind == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            bytes += kind;
    }
    return bytes;
}

// Starts this program as a grandchild that hangs, holding the inherited
// pipe, and returns once it has left its id in `idFile`.
void StartHangingGrandchild(const char* idFile) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = "\"";
    command.append(self).append("\" hang \"").append(idFile).append("\"");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int tries = 0; tries < 500; ++tries) {
        if (GetFileAttributesA(idFile) != INVALID_FILE_ATTRIBUTES) {
            std::FILE* file = std::fopen(idFile, "rb");
            int c = file ? std::fgetc(file) : EOF;
            if (file) std::fclose(file);
            if (c != EOF) return;
        }
        Sleep(10);
    }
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

using Arguments = std::vector<std::string>;

// The arguments from index `from` on, each as a CR LF line.
std::string Lines(const Arguments& args, size_t from) {
    std::string text;
    for (size_t i = from; i < args.size(); ++i) text += args[i] + "\r\n";
    return text;
}

void WriteLines(HANDLE handle, const Arguments& args, size_t from) {
    Write(handle, Lines(args, from));
}

// Writes the lines, then a NUL and filler up to a full read, so that the
// reader takes them at once and the rest never; then writes again until a
// write fails: the read end is gone. Timed by the pipe, not by a clock, so
// that a slow start under load cannot move the late write before the read.
void WriteAfterTheRead(HANDLE out, const Arguments& args) {
    std::string text = Lines(args, 2) + '\0';
    if (text.size() < FULL_READ) text.resize(FULL_READ, 'x');
    Write(out, text);
    while (Write(out, "late\r\n")) Sleep(10);
}

// `args[0]` is the mode; `args[1]` of the modes that hang is where the id goes.
int Play(const Arguments& args) {
    const std::string& mode = args.empty() ? std::string() : args[0];
    const size_t n = args.size();
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (mode == "out") {
        WriteLines(out, args, 1);
    } else if (mode == "err") {
        WriteLines(err, args, 1);
    } else if (mode == "both") {  // interleaved, in this order
        Write(out, "out1\r\n");
        Write(err, "err1\r\n");
        Write(out, "out2\r\n");
    } else if (mode == "none") {
    } else if (mode == "nul") {
        Write(out, std::string("ab\0cd\r\n", 7));
    } else if (mode == "sleep" && n > 2) {
        Sleep(std::atoi(args[1].c_str()));
        WriteLines(out, args, 2);
    } else if (mode == "hang" && n > 1) {
        Hang(args[1].c_str());
    } else if (mode == "flood" && n > 2) {
        Flood(std::atol(args[1].c_str()), args[2].c_str());
    } else if (mode == "flood-once" && n > 2) {  // one write of it all
        Write(out, std::string(std::atol(args[1].c_str()), 'x'));
        Flood(0, args[2].c_str());
    } else if (mode == "raw" && n > 1) {
        Write(out, Unescape(args[1]));
    } else if (mode == "crash") {
        Crash(true);
    } else if (mode == "crash-report") {
        Crash(false);
    } else if (mode == "crash-deep") {
        CrashDeep(0);
    } else if (mode == "overflow") {
        Overflow();
    } else if (mode == "crash-after") {
        WriteLines(out, args, 1);
        Crash(true);
    } else if (mode == "hang-after" && n > 1) {  // writes, then hangs
        WriteLines(out, args, 2);
        Hang(args[1].c_str());
    } else if (mode == "late" && n > 1) {  // writes again once it was read
        WriteAfterTheRead(out, args);
        Hang(args[1].c_str());
    } else if (mode == "grandchild" && n > 1) {  // leaves one holding the pipe
        StartHangingGrandchild(args[1].c_str());
        WriteLines(out, args, 2);
    } else {
        std::fprintf(stderr, "scan_child: unknown mode '%s'\n", mode.c_str());
        return 2;
    }
    return 0;
}

// As the scanner, the scanned file says what to play: its lines are the
// arguments, and "@id" among them stands for the file's path with ".id"
// added. An empty file is the old hanging scanner, its id in the file.
Arguments ScannerPlay(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    Arguments args;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        args.push_back(line == "@id" ? file + ".id" : line);
    }
    if (args.empty()) args = {"hang", file};
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    // A grandchild of the scanner has this name too, but not its arguments.
    if (CalledAsScanner() && argc == 4 && std::strcmp(argv[2], "-showerrors:no") == 0)
        return Play(ScannerPlay(argv[1]));
    return Play(Arguments(argv + 1, argv + argc));
}
