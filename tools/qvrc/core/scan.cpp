#include "core/scan.h"

#include <algorithm>

#include "core/holds.h"
#include "core/identify.h"
#include "fields/text.h"
#include "formats/format_rows.h"
#include "measure/digest_check.h"
#include "measure/entropy.h"
#include "read/byte_cache.h"
#include "rules/detections.h"
#include "rules/rules.h"

namespace qvrc {

namespace {

// -name:yes or -name:no into `value`; false if `argument` is not that option.
bool ParseSwitch(const std::string& argument, const char* name, bool& value, bool& seen,
                 std::string& problem) {
    std::string lower = Lower(argument), option = std::string("-") + name;
    if (lower != option && lower.rfind(option + ":", 0) != 0) return false;
    std::string setting = argument.substr(std::min(argument.size(), option.size() + 1));
    if (seen)
        problem = "option " + option + " given twice";
    else if (lower == option)
        problem = option + " needs :yes or :no";
    else if (Lower(setting) != "yes" && Lower(setting) != "no")
        problem = option + " takes yes or no, not \"" + setting + "\"";
    seen = true;
    value = Lower(setting) == "yes";
    return true;
}

// Has four digits, the longest value ParseJobs converts; a limit above 9999 needs that length
// check widened too.
constexpr unsigned JOBS_MAX = 1024;

// --jobs=N or --jobs N; false if `arguments[at]` is not that option.
bool ParseJobs(const std::vector<std::string>& arguments, size_t& at, ScanOptions& options,
               bool& seen, std::string& problem) {
    const std::string& argument = arguments[at];
    std::string value;
    if (argument == "--jobs") {
        if (at + 1 < arguments.size()) value = arguments[++at];
    } else if (argument.rfind("--jobs=", 0) == 0) {
        value = argument.substr(7);
    } else {
        return false;
    }
    unsigned jobs = 0;
    bool digits = !value.empty() && value.size() <= 4 &&
                  value.find_first_not_of("0123456789") == std::string::npos;
    if (digits) jobs = static_cast<unsigned>(std::stoul(value));
    if (seen)
        problem = "option --jobs given twice";
    else if (jobs < 1 || jobs > JOBS_MAX)
        problem = "--jobs takes a number from 1 to " + std::to_string(JOBS_MAX);
    seen = true;
    options.jobs = jobs;
    return true;
}

// What the arguments allow together, once each is known; empty if all.
std::string CombinationProblem(const ScanOptions& options, bool jobsSeen) {
    if (options.files.empty()) return "no FILE given";
    if (options.json) return "";
    if (jobsSeen) return "--jobs is for --json only";
    for (const std::string& file : options.files)
        if (file == PATHS_FROM_INPUT) return "- (paths from standard input) is for --json only";
    return "";
}

// What the parsers and the rules find, before any pass over the whole file,
// its texts as `texts` says; whose the files inside it are, in `contents`.
Report Analyse(ByteCache& cache, const ScanOptions& options, TextPolicy texts, Contents& contents) {
    Reader reader(cache);
    Report report(texts);
    std::shared_ptr<const PreparedRules> rules = options.rules;
    if (!rules) rules = std::make_shared<const PreparedRules>(options);
    contents = Identify(reader, report, rules->formats);
    if (!options.userRulesProblem.empty()) report.Problem(options.userRulesProblem);
    for (const std::string& problem : rules->user.problems) report.Problem(problem);
    size_t unchecked = 0;
    ReportDetections(rules->detections.Match(reader, report.places, &unchecked), cache.Size(),
                     report);
    ReportUnchecked(unchecked, report);
    return report;
}

// The one pass over the whole file: its entropy, the search for the files
// inside it and, when the parsers left a digest to check, that digest's
// verdict, all from the same bytes.
EntropyResult ReadPass(ByteSource& source, Report& report, uint32_t budgetMs, SpanVisitor* search) {
    if (!report.digest) return MeasureEntropy(source, report.regions, budgetMs, nullptr, search);
    DigestSink sink(*report.digest);
    EntropyResult entropy = MeasureEntropy(source, report.regions, budgetMs, &sink, search);
    report.digest->outcome = sink.Outcome(entropy);
    return entropy;
}

std::string FirstLine(const Report& report) {
    for (const Line& line : report.lines)
        if (line.kind == LineKind::Format) return line.text;
    return "";
}

struct Scanned {
    Report report;
    EntropyResult entropy;  // complete and empty when no pass was needed
};

// Whether the entropy is measured and shown: as asked, unless there are no
// bytes to measure.
bool EntropyShown(const ByteSource& source, const ScanOptions& options) {
    return options.showEntropy && source.Size() > 0;
}

// What the parsers and the rules find and then, when the entropy is shown
// or a digest waits to be checked, the one pass over the whole file, which
// the search for the files inside it rides on; without the pass, that
// search takes the bytes the parsers and the rules read.
Scanned AnalyseAndRead(ByteCache& cache, const ScanOptions& options, TextPolicy texts) {
    Contents contents = Contents::Own;
    Scanned scanned{Analyse(cache, options, texts, contents), {}};
    if (cache.Size() == 0) return scanned;  // nothing to measure, nothing inside
    bool pass = EntropyShown(cache, options) || scanned.report.digest;
    HoldsSearch holds(cache, contents, pass, options.entropyBudgetMs);
    if (pass) {
        cache.KeepNoMore();
        scanned.entropy = ReadPass(cache, scanned.report, holds.PassBudgetMs(), holds.Visitor());
    } else {
        holds.SearchKept(cache);
        cache.KeepNoMore();
    }
    scanned.report.holds =
        holds.Prove(cache, FirstLine(scanned.report), pass && scanned.entropy.timedOut);
    return scanned;
}

}  // namespace

// Each made when a scan first needs it: the format rows only when no
// recogniser with a stronger mark named the file.
PreparedRules::PreparedRules(const ScanOptions& options)
    : user(ParseRules(options.userRules, options.userRulesName)),
      formats(
          [this] {
              return RuleMatcher::Sets{&BuiltinFormatRows(), &user};
          },
          RuleList::Formats),
      detections(
          [this] {
              return RuleMatcher::Sets{&BuiltinRules(), &user};
          },
          RuleList::Detections) {}

void ParseUserRulesOnce(ScanOptions& options) {
    options.rules = std::make_shared<const PreparedRules>(options);
}

std::vector<std::string> InputPaths(const std::string& input) {
    std::vector<std::string> paths;
    auto add = [&](const std::string& path) {
        paths.push_back(path);
        return true;
    };
    InputLines lines;
    lines.Feed(input.data(), input.size(), add);
    lines.Finish(add);
    return paths;
}

std::string InputLineProblem(const std::string& path) {
    if (path.empty()) return "cannot open (an empty line names no file)";
    if (path.find('\0') != std::string::npos) return "cannot open (a NUL byte in the path)";
    return "";
}

bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions& options,
                    std::string& problem, const Conventions& conventions) {
    bool errorsSeen = false, entropySeen = false, jobsSeen = false;
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (Request request = RequestOf(argument, conventions); request != Request::Scan) {
            options.request = request;
            if (arguments.size() == 1) return true;
            problem = argument + " stands alone, without FILE or options";
            return false;
        }
        if (ParseSwitch(argument, "showerrors", options.showErrors, errorsSeen, problem) ||
            ParseSwitch(argument, "showentropy", options.showEntropy, entropySeen, problem) ||
            ParseJobs(arguments, at, options, jobsSeen, problem)) {
            if (!problem.empty()) return false;
        } else if (argument == "--json") {
            if (options.json) problem = "option --json given twice";
            options.json = true;
            if (!problem.empty()) return false;
        } else if (argument != PATHS_FROM_INPUT && !argument.empty() && argument[0] == '-') {
            problem = "unknown option " + argument;
            return false;
        } else if (argument.empty()) {
            problem = "the FILE name is empty";
            return false;
        } else {
            options.files.push_back(argument);
        }
    }
    problem = CombinationProblem(options, jobsSeen);
    if (options.json && !entropySeen) options.showEntropy = true;
    return problem.empty();
}

ScanResult ScanSource(ByteSource& source, const std::string& name, const ScanOptions& options) {
    ByteCache cache(source, options.showEntropy);  // every byte read from `source` once at most
    Scanned scanned = AnalyseAndRead(cache, options, TextPolicy::Cut);
    if (!EntropyShown(source, options))
        return {OutputText(scanned.report, nullptr, options.showErrors), EXIT_SCANNED};
    if (!scanned.entropy.complete)
        return {OutputLine(Labelled(LineKind::Error, "cannot read: " + name)), EXIT_FILE_ERROR};
    return {OutputText(scanned.report, &scanned.entropy, options.showErrors), EXIT_SCANNED};
}

ScanResult ScanSourceJson(ByteSource& source, const JsonPath& path, const ScanOptions& options) {
    ByteCache cache(source, options.showEntropy);
    Scanned scanned = AnalyseAndRead(cache, options, TextPolicy::Whole);  // no window to fit
    if (!scanned.entropy.complete) return {JsonErrorObject(path, "cannot read"), EXIT_FILE_ERROR};
    const EntropyResult* shown = EntropyShown(source, options) ? &scanned.entropy : nullptr;
    return {JsonFileObject(path, source.Size(), scanned.report, shown, options.showErrors),
            EXIT_SCANNED};
}

}  // namespace qvrc
