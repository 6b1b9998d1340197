// Measures the scanner with entropy on large files against a plain loop
// that only reads the same file in the same block size, and the peak
// memory after each size: it must stay flat as the file grows. Then times
// the program itself, `qvrc FILE -showentropy:yes`, on sparse files of 1, 8
// and 64 GiB, which it must answer in under 2.5 s.
//
//   scanner_bench [MiB ...]     (default: 256 768)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/scan.h"
#include "measure/entropy.h"
#include "test_paths.h"
#include "windows/file_source.h"

namespace {

constexpr int ROUNDS = 5;  // best of
constexpr uint64_t SPARSE_GIB[] = {1, 8, 64};
constexpr double ANSWER_GOAL_S = 2.5;

// The peak working set covers the whole life of this process and never falls. Growth therefore
// shows only when sizes run from small to large; a small file after a large one repeats at least
// the larger figure.
double PeakMiB() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1048576.0;
}

// Writes `mib` blocks of READ_BLOCK bytes, replacing an older file; false when the file cannot be
// created or a write fails or comes up short. The seed is fixed, so each run gets the same data,
// and the state carries over from block to block, so the file does not repeat one block.
bool MakeFile(const std::string& path, uint64_t mib) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Four-byte words, hence the division: the vector holds exactly READ_BLOCK bytes.
    std::vector<uint32_t> block(qvrc::READ_BLOCK / 4);
    uint32_t state = 0x12345678;
    bool ok = true;
    for (uint64_t i = 0; i < mib && ok; ++i) {
        for (uint32_t& word : block) {  // xorshift: data that looks random
            // Xorshift maps zero to zero, so the state must start at something else.
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            word = state;
        }
        DWORD written;
        ok = WriteFile(file, block.data(), qvrc::READ_BLOCK, &written, nullptr) &&
             written == qvrc::READ_BLOCK;
    }
    CloseHandle(file);
    return ok;
}

double PlainRead(const std::string& path) {
    double start = Now();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    std::vector<char> block(qvrc::READ_BLOCK);
    DWORD got;
    while (ReadFile(file, block.data(), qvrc::READ_BLOCK, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return Now() - start;
}

// Seconds to open and scan the file inside this process, with the report left in `text`. A failed
// open returns -1 and leaves `text` as it was.
double Scan(const std::string& path, std::string& text) {
    double start = Now();
    qvrc::FileSource file;
    std::string problem;
    if (!file.Open(std::wstring(path.begin(), path.end()), problem)) return -1;  // ASCII
    qvrc::ScanOptions options;
    options.showErrors = false;
    options.showEntropy = true;
    text = qvrc::ScanSource(file, path, options).text;
    return Now() - start;
}

// Sets only the length and writes no data, so even the largest file needs no loop of writes.
bool MakeSparseFile(const std::string& path, uint64_t gib) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    // GiB to bytes: 64 << 30 is 68,719,476,736, which needs the 64-bit type.
    size.QuadPart = static_cast<LONGLONG>(gib << 30);
    bool ok = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

// Runs qvrc.exe on `path` to its end, its output into `text`; the seconds
// from its start to its end, or -1.
double RunQvrc(const std::string& path, std::string& text) {
    std::string outPath = path + ".out";
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &attributes,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    std::string command(1, '"');
    command += BinaryFolder() + "qvrc.exe\" \"" + path + "\" -showentropy:yes";
    double start = Now(), seconds = -1;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        seconds = Now() - start;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    HANDLE in = CreateFileA(outPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    char buffer[4096];
    DWORD got = 0;
    ReadFile(in, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(in);
    DeleteFileA(outPath.c_str());
    text.assign(buffer, got);
    return seconds;
}

// The program's answer time on sparse files (holes read as zeros), best of
// ROUNDS; false when one missed the goal or gave no entropy line.
bool TimeTheProgram(const std::string& folder) {
    std::printf("\n%8s %12s  %s\n", "GiB", "qvrc s", "entropy line");
    bool allInTime = true;
    for (uint64_t gib : SPARSE_GIB) {
        std::string path = folder + "scanner_bench_sparse_" + std::to_string(gib) + ".bin";
        if (!MakeSparseFile(path, gib)) {
            std::fprintf(stderr, "scanner_bench: cannot make %s\n", path.c_str());
            return false;
        }
        double best = 1e9;
        std::string text;
        for (int round = 0; round < ROUNDS; ++round) best = std::min(best, RunQvrc(path, text));
        DeleteFileA(path.c_str());
        size_t at = text.find("entropy: ");
        std::string line =
            at == std::string::npos ? "(none)" : text.substr(at, text.find('\r', at) - at);
        std::printf("%8llu %12.3f  %s\n", static_cast<unsigned long long>(gib), best, line.c_str());
        allInTime &= best >= 0 && best < ANSWER_GOAL_S && at != std::string::npos;
    }
    return allInTime;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {256, 768};
    char temp[MAX_PATH];
    // The path comes back with a trailing backslash, so file names are appended directly.
    GetTempPathA(MAX_PATH, temp);

    std::printf("%8s %12s %12s %8s %14s\n", "MiB", "plain s", "scanner s", "ratio", "peak MiB");
    for (uint64_t mib : sizes) {
        std::string path = std::string(temp) + "scanner_bench_" + std::to_string(mib) + ".bin";
        if (!MakeFile(path, mib)) {
            std::fprintf(stderr, "scanner_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        double plain = 1e9, scanner = 1e9;
        std::string text;
        PlainRead(path);  // both runs then read from the page cache
        // The two runs alternate, so a slow spell of the machine tends to touch both, and the
        // minimum drops the disturbed rounds.
        for (int round = 0; round < ROUNDS; ++round) {
            plain = std::min(plain, PlainRead(path));
            scanner = std::min(scanner, Scan(path, text));
        }
        // Deleted before the report is checked, so a failed check leaves no large file behind.
        DeleteFileA(path.c_str());
        std::printf("%8llu %12.3f %12.3f %8.3f %14.1f\n", static_cast<unsigned long long>(mib),
                    plain, scanner, scanner / plain, PeakMiB());
        // Random-looking bytes use all 256 values about equally, close to 8 bits a byte. The check
        // shows that the last scan did compute entropy, not just return quickly.
        if (text.find("entropy: 8.00") == std::string::npos) {
            std::fprintf(stderr, "scanner_bench: unexpected scan:\n%s", text.c_str());
            return 1;
        }
    }
    if (!TimeTheProgram(temp)) {
        std::fprintf(stderr, "scanner_bench: qvrc missed %.1f s\n", ANSWER_GOAL_S);
        return 1;
    }
    return 0;
}
