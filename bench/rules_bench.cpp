// The cost of the detection rules on a small file: the scan of a program
// with the built-in rules alone, and with a few hundred user rules more,
// each best of many runs, in milliseconds.
//
//   rules_bench FILE [RULES]     (default: 300 user rules)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/scan.h"

namespace {

constexpr int ROUNDS = 200;  // best of

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Rules of every place, none of which matches a real program.
std::string ManyRules(int count) {
    static const char* places[] = {"ep", "ep~256", "overlay~4K", "section:.text~64K", "head:16K",
                                   "tail:4K", "at:0x40", "section:.rdata~16K", "resource:RCDATA",
                                   "import:nosuch.dll"};
    constexpr int PLACES = sizeof places / sizeof places[0];
    std::string rules;
    for (int i = 0; i < count; ++i) {
        char pattern[40] = "";
        if (i % PLACES != PLACES - 1)  // an import matches by presence alone
            std::snprintf(pattern, sizeof pattern, "\"QVRBENCH\" %02X ?? %02X", i & 0xFF, (i * 7) & 0xFF);
        rules += "packer | Bench " + std::to_string(i) + " | " + places[i % PLACES] + " | " +
                 pattern + "\n";
    }
    return rules;
}

double BestScan(const std::vector<uint8_t>& bytes, const std::string& rules) {
    qvrc::ScanOptions options;
    options.userRules = rules;
    double best = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        qvrc::MemorySource source(bytes);
        double start = Now();
        qvrc::ScanSource(source, "bench", options);
        best = std::min(best, Now() - start);
    }
    return best * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rules_bench FILE [RULES]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string data = text.str();
    std::vector<uint8_t> bytes(data.begin(), data.end());
    int count = argc > 2 ? std::atoi(argv[2]) : 300;
    double alone = BestScan(bytes, ""), many = BestScan(bytes, ManyRules(count));
    std::printf("%s, %zu bytes: built-in rules %.3f ms, with %d user rules %.3f ms (+%.3f ms)\n",
                argv[1], bytes.size(), alone, count, many, many - alone);
    return 0;
}
