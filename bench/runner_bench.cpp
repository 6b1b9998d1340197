// Measures RunScanner against the least the platform needs for the same
// job: pipe, a child in a hidden console of its own, wait, one read, handles
// closed. Both run the same child, which writes two lines and ends,
// alternately in one run.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "scan/runner.h"
#include "test_paths.h"

namespace {

std::string ChildCommand() {
    // The opening quote pairs with the one after `.exe`, so a folder with spaces stays one
    // argument. The file name is appended directly, so the folder must end in a separator: `C:\b\`
    // gives `"C:\b\scan_child.exe" out one two`.
    std::string command(1, '"');
    command += BinaryFolder() + "scan_child.exe\" out one two";
    return command;
}

bool PlainRun(char* commandLine, char* output) {
    // TRUE makes both pipe ends inheritable, which the child needs in order to write through
    // `writeEnd`.
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return false;
    PROCESS_INFORMATION process;
    if (!StartHidden(commandLine, writeEnd, process)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return false;
    }
    // Waiting before reading works because the child's ten bytes fit in the pipe's buffer; a child
    // that filled it would block on its write and never end.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD bytesRead = 0;
    // One read, not a loop to the end: `writeEnd` is still open here, so a further read would
    // block instead of reporting the end.
    ReadFile(readEnd, output, SCAN_OUTPUT_MAX - 1, &bytesRead, nullptr);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return true;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The 1000.0 makes the arithmetic floating point, so fractions survive: 25,000 ticks at
    // 10,000,000 a second give 2.5.
    return 1000.0 * (to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    std::string command = ChildCommand();
    double runnerTotal = 0, plainTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        ScanOutput output;
        // Fresh writable copies for both calls, made before the first clock reading so that
        // copying is not timed.
        std::wstring a(command.begin(), command.end());  // ASCII only here
        std::string b = command;
        LARGE_INTEGER t0, t1, t2;
        QueryPerformanceCounter(&t0);
        bool ranRunner = RunScanner(a.data(), output, SCAN_GIVE_UP_MS);
        // This reading both ends the runner's time and starts the plain run's.
        QueryPerformanceCounter(&t1);
        bool ranPlain = PlainRun(b.data(), output);
        QueryPerformanceCounter(&t2);
        if (!ranRunner || !ranPlain || std::strcmp(output, "one\r\ntwo\r\n") != 0) {
            std::fprintf(stderr, "runner_bench: the child did not run as expected\n");
            return 1;
        }
        runnerTotal += Milliseconds(t0, t1);
        plainTotal += Milliseconds(t1, t2);
    }
    double runner = runnerTotal / rounds, plain = plainTotal / rounds;
    std::printf("rounds: %d\n", rounds);
    std::printf("RunScanner: %.2f ms per run\n", runner);
    std::printf("plain:      %.2f ms per run\n", plain);
    std::printf("ratio:      %.3f\n", runner / plain);
    return 0;
}
