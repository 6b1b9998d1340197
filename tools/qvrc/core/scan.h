// The scanner's command line and its whole output for one file.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/about.h"
#include "measure/entropy.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "read/byte_source.h"
#include "rules/rules.h"

namespace qvrc {

constexpr int EXIT_SCANNED = 0;
constexpr int EXIT_FILE_ERROR = 1;
constexpr int EXIT_USAGE = 2;

// With --json, this FILE stands for the paths read from standard input,
// one a line: one line per file in, one JSON line out, for tools that hand
// out work (GNU parallel, Spark's pipe, Dask).
constexpr char PATHS_FROM_INPUT[] = "-";

// The paths in `input`, one a line (LF or CR LF): every line, an empty one
// too, so that each line in gives one line out. The end of the last line
// ends the input: no empty line follows it.
std::vector<std::string> InputPaths(const std::string& input);

// The same paths as the input comes, a block at a time: each handed to
// `line` as soon as its line ends, until `line` returns false.
class InputLines {
public:
    template <typename Line>
    bool Feed(const char* bytes, size_t count, Line line) {
        for (const char* end = bytes + count; bytes < end;) {
            const char* stop = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
            partial_.append(bytes, stop ? stop : end);
            if (!stop) break;
            bytes = stop + 1;
            if (!Hand(line)) return false;
        }
        return true;
    }
    // The input's end: a last line without its line break.
    template <typename Line>
    bool Finish(Line line) {
        return partial_.empty() || Hand(line);
    }

private:
    template <typename Line>
    bool Hand(Line& line) {
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        bool going = line(partial_);
        partial_.clear();
        return going;
    }

    std::string partial_;
};

// Why an input line names no file to open; empty when it may.
std::string InputLineProblem(const std::string& path);

struct ScanOptions {
    // The FILEs, each scanned to its lines; with --json, one JSON object
    // per file of FILEs and FOLDERs, on `jobs` threads (0: one per core),
    // entropy shown unless asked not to.
    bool json = false;
    std::vector<std::string> files;
    unsigned jobs = 0;
    bool showErrors = true;
    bool showEntropy = false;
    Request request = Request::Scan;               // --help (-h) and --version stand alone
    uint32_t entropyBudgetMs = ENTROPY_BUDGET_MS;  // no option: tests shorten it
    // The user's rules file, read beside the scanner; empty when there is none.
    std::string userRules;
    std::string userRulesName = USER_RULES_FILE;
    std::string userRulesProblem;  // why a rules file that is there was not read
    // The rules prepared once for many files (ParseUserRulesOnce), read by
    // every scanning thread at once; without them, each scan prepares its own.
    std::shared_ptr<const struct PreparedRules> rules;
};

// The built-in rules and the user's, parsed and made ready to match once.
struct PreparedRules {
    explicit PreparedRules(const ScanOptions& options);
    PreparedRules(const PreparedRules&) = delete;
    PreparedRules& operator=(const PreparedRules&) = delete;

    RuleSet user;            // the user's rules, parsed
    RuleMatcher formats;     // the format rows: the built-in ones, then the user's
    RuleMatcher detections;  // the detections: the built-in ones, then the user's
};

// Parses the user's rules and prepares them with the built-in ones into
// `options.rules`, so that many files, on many threads, share one
// preparation.
void ParseUserRulesOnce(ScanOptions& options);

// False, with the reason, for an unknown or repeated option, a missing or
// empty FILE, or a request (--help, --version) that is not alone. A lone
// request is `options.request`; which spellings ask for help, the
// system's `conventions` say.
bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions& options,
                    std::string& problem, const Conventions& conventions = WINDOWS_CONVENTIONS);

struct ScanResult {
    std::string text;  // CR LF lines
    int exitCode;
};

// Identifies `source` and, as asked, measures its entropy and lists the
// problems found; an empty file is "empty file", with no entropy to
// measure. `name` is used in messages only.
ScanResult ScanSource(ByteSource& source, const std::string& name, const ScanOptions& options);

// The same scan as one JSON object (output/json_output.h), every finding
// whole; a file that cannot be scanned gives its error object and
// EXIT_FILE_ERROR.
ScanResult ScanSourceJson(ByteSource& source, const JsonPath& path, const ScanOptions& options);

}  // namespace qvrc
