// Measures the scanner with entropy on large files against a plain loop
// that only reads the same file in the same block size, and the peak
// memory after each size: it must stay flat as the file grows.
//
//   scanner_bench [MiB ...]     (default: 256 768)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entropy.h"
#include "file_source.h"
#include "scan.h"

namespace {

constexpr int ROUNDS = 5;  // best of

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

double PeakMiB() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1048576.0;
}

bool MakeFile(const std::string& path, uint64_t mib) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint32_t> block(qvrc::READ_BLOCK / 4);
    uint32_t state = 0x12345678;
    bool ok = true;
    for (uint64_t i = 0; i < mib && ok; ++i) {
        for (uint32_t& word : block) {  // xorshift: data that looks random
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
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    std::vector<char> block(qvrc::READ_BLOCK);
    DWORD got;
    while (ReadFile(file, block.data(), qvrc::READ_BLOCK, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return Now() - start;
}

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {256, 768};
    char temp[MAX_PATH];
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
        for (int round = 0; round < ROUNDS; ++round) {
            plain = std::min(plain, PlainRead(path));
            scanner = std::min(scanner, Scan(path, text));
        }
        DeleteFileA(path.c_str());
        std::printf("%8llu %12.3f %12.3f %8.3f %14.1f\n", static_cast<unsigned long long>(mib),
                    plain, scanner, scanner / plain, PeakMiB());
        if (text.find("entropy: 8.00") == std::string::npos) {
            std::fprintf(stderr, "scanner_bench: unexpected scan:\n%s", text.c_str());
            return 1;
        }
    }
    return 0;
}
