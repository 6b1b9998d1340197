// The cost of the detection rules: the scan of a program with the built-in
// rules alone, and with a few hundred user rules more, each best of many
// runs, in milliseconds. With --worst, the case that once held the host:
// thousands of rules of 63 zero bytes and a 01 on a program made 10 MiB
// long with zeros, against the matcher's time budget.
//
//   rules_bench FILE [RULES]                 (default: 300 user rules)
//   rules_bench --worst FILE [RULES [MiB]]   (default: 3000 rules, 10 MiB)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/scan.h"
#include "rules/rules.h"

namespace {

constexpr int ROUNDS = 200;  // best of

// Rules of every place, none of which matches a real program.
std::string ManyRules(int count) {
    static const char* places[] = {
        "ep",      "ep~256",  "overlay~4K",         "section:.text~64K", "head:16K",
        "tail:4K", "at:0x40", "section:.rdata~16K", "resource:RCDATA",   "import:nosuch.dll"};
    constexpr int PLACES = sizeof places / sizeof places[0];
    std::string rules;
    for (int i = 0; i < count; ++i) {
        char pattern[40] = "";
        if (i % PLACES != PLACES - 1)  // an import matches by presence alone
            std::snprintf(pattern, sizeof pattern, "\"QVRBENCH\" %02X ?? %02X", i & 0xFF,
                          (i * 7) & 0xFF);
        rules += "packer | Bench " + std::to_string(i) + " | " + places[i % PLACES] + " | " +
                 pattern + "\n";
    }
    return rules;
}

double BestScan(const std::vector<uint8_t>& bytes, const std::string& rules, int rounds = ROUNDS,
                std::string* text = nullptr) {
    qvrc::ScanOptions options;
    options.userRules = rules;
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        qvrc::MemorySource source(bytes);
        double start = Now();
        std::string output = qvrc::ScanSource(source, "bench", options).text;
        best = std::min(best, Now() - start);
        if (text) *text = output;
    }
    return best * 1000;
}

// Rules that each look for 63 zero bytes and a 01 in a MiB of zeros, spread
// over the places that reach the zeros.
std::string WorstRules(int count, uint64_t mib) {
    std::string pattern;
    for (int k = 0; k < 63; ++k) pattern += "00 ";
    pattern += "01";
    std::vector<std::string> places = {"head:1M", "tail:1M", "overlay~1M"};
    for (uint64_t at = 2; at + 1 < mib; ++at) places.push_back("at:" + std::to_string(at) + "M~1M");
    std::string rules;
    for (int i = 0; i < count; ++i)
        rules += "packer | Zeros " + std::to_string(i) + " | " + places[i % places.size()] + " | " +
                 pattern + "\n";
    return rules;
}

int Worst(std::vector<uint8_t> bytes, int count, uint64_t mib) {
    if (bytes.size() < (mib << 20)) bytes.resize(mib << 20, 0);
    std::string text;
    double alone = BestScan(bytes, "", 5);
    double many = BestScan(bytes, WorstRules(count, mib), 5, &text);
    bool unchecked = text.find("not checked") != std::string::npos;
    std::printf(
        "%zu bytes, mostly zeros: built-in rules %.1f ms, with %d worst-case rules %.1f ms "
        "(budget %u ms: %.3f of it)%s\n",
        bytes.size(), alone, count, many, qvrc::RULES_BUDGET_MS, many / qvrc::RULES_BUDGET_MS,
        unchecked ? ", some rules not checked" : ", all checked");
    return unchecked ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool worst = argc > 1 && std::string(argv[1]) == "--worst";
    if (worst) ++argv, --argc;
    if (argc < 2) {
        std::fprintf(stderr, "usage: rules_bench [--worst] FILE [RULES [MiB]]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string data = text.str();
    std::vector<uint8_t> bytes(data.begin(), data.end());
    if (worst)
        return Worst(bytes, argc > 2 ? std::atoi(argv[2]) : 3000,
                     argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 10);
    int count = argc > 2 ? std::atoi(argv[2]) : 300;
    double alone = BestScan(bytes, ""), many = BestScan(bytes, ManyRules(count));
    std::printf("%s, %zu bytes: built-in rules %.3f ms, with %d user rules %.3f ms (+%.3f ms)\n",
                argv[1], bytes.size(), alone, count, many, many - alone);
    return 0;
}
