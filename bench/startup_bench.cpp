// What a scan costs against starting a program: qvrc.exe on each file of a
// list, and a do-nothing console program built the same way, each started
// as the module starts the scanner (a hidden console of its own, output
// into a pipe read to its end) with the module's options, alternately.
// Prints the times and the ratio of each file's scan to the do-nothing
// program's (each the best of ROUNDS), their median and 95th percentile.
//
//   startup_bench [--entropy] LIST [ROUNDS]   (LIST: Windows paths, one a line; 3 rounds)
//
// Without --entropy the scan is `qvrc FILE`; with it, the module's
// `qvrc FILE -showerrors:no -showentropy:yes`, which reads every byte.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "test_paths.h"

namespace {

constexpr double MEDIAN_GOAL = 1.1, P95_GOAL = 1.2;

// Starts `command` with its output in a pipe, reads the pipe to its end
// and waits for the program's end; the seconds taken, or -1.
double Run(std::string command) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION process;
    double start = Now();
    bool started = StartHidden(command.data(), writeEnd, process);
    CloseHandle(writeEnd);
    double seconds = -1;
    if (started) {
        char buffer[4096];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        seconds = Now() - start;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return seconds;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(p * (values.size() - 1) + 0.5);
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    bool entropy = argc > 1 && std::string(argv[1]) == "--entropy";
    if (entropy) ++argv, --argc;
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench [--entropy] LIST [ROUNDS]\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string options = entropy ? "\" -showerrors:no -showentropy:yes" : "\"";
    const std::string scanner = "\"" + BinaryFolder() + "qvrc.exe\" \"";
    const std::string nothing = "\"" + BinaryFolder() + "do_nothing.exe\" \"";
    std::vector<double> ratios, scans, nothings;
    std::vector<std::string> files;
    for (std::string file; std::getline(list, file);) {
        if (file.empty()) continue;
        double scan = 1e9, idle = 1e9;
        for (int round = 0; round < rounds; ++round) {
            bool scanFirst = round % 2 == 1;  // neither always goes first
            double a = Run((scanFirst ? scanner : nothing) + file + options);
            double b = Run((scanFirst ? nothing : scanner) + file + options);
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "startup_bench: cannot start the programs\n");
                return 1;
            }
            scan = std::min(scan, scanFirst ? a : b);
            idle = std::min(idle, scanFirst ? b : a);
        }
        scans.push_back(scan * 1000);
        nothings.push_back(idle * 1000);
        ratios.push_back(scan / idle);
        files.push_back(file);
    }
    if (ratios.empty()) {
        std::fprintf(stderr, "startup_bench: no files in %s\n", argv[1]);
        return 2;
    }
    double median = Percentile(ratios, 0.5), p95 = Percentile(ratios, 0.95);
    std::printf("files: %zu, best of %d runs each, %s\n", ratios.size(), rounds,
                entropy ? "with the module's options (entropy)" : "qvrc FILE");
    std::printf("do-nothing program: median %.1f ms\n", Percentile(nothings, 0.5));
    std::printf("qvrc scan:          median %.1f ms, 95th percentile %.1f ms\n",
                Percentile(scans, 0.5), Percentile(scans, 0.95));
    std::printf(
        "ratio scan / do-nothing: median %.3f (goal %.1f), 95th percentile %.3f (goal %.1f), "
        "largest %.3f\n",
        median, MEDIAN_GOAL, p95, P95_GOAL, Percentile(ratios, 1.0));
    std::printf("goals %s\n", median <= MEDIAN_GOAL && p95 <= P95_GOAL ? "met" : "missed");
    std::vector<size_t> order(ratios.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return ratios[a] > ratios[b]; });
    std::printf("the largest ratios:\n");
    for (size_t i = 0; i < order.size() && i < 5; ++i)
        std::printf("  %.3f  %.1f ms against %.1f ms  %s\n", ratios[order[i]], scans[order[i]],
                    nothings[order[i]], files[order[i]].c_str());
    return 0;
}
