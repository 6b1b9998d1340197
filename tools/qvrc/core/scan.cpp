#include "core/scan.h"


#include "read/byte_cache.h"
#include "rules/detections.h"
#include "measure/digest_check.h"
#include "measure/entropy.h"
#include "core/identify.h"
#include "formats/format_rows.h"
#include "rules/rules.h"

namespace qvrc {

const char USAGE[] = "usage: qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]";

namespace {

// -name:yes or -name:no into `value`; false if `argument` is not that option.
bool ParseSwitch(const std::string& argument, const char* name, bool& value, bool& seen,
                 std::string& problem) {
    std::string lower = Lower(argument), prefix = std::string("-") + name + ":";
    if (lower.rfind(prefix, 0) != 0) return false;
    std::string setting = lower.substr(prefix.size());
    if (seen) problem = "option -" + std::string(name) + " given twice";
    else if (setting != "yes" && setting != "no") problem = "bad value in " + argument;
    seen = true;
    value = setting == "yes";
    return true;
}

// The one pass over the whole file: its entropy and, when the parsers left
// a digest to check, that digest's verdict from the same bytes.
EntropyResult ReadPass(ByteSource& source, Report& report, uint32_t budgetMs) {
    if (!report.digest) return MeasureEntropy(source, report.regions, budgetMs);
    DigestSink sink(*report.digest);
    EntropyResult entropy = MeasureEntropy(source, report.regions, budgetMs, &sink);
    report.digest->outcome = sink.Outcome(entropy);
    return entropy;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions& options,
                    std::string& problem) {
    options.request = AboutRequest(arguments);
    if (options.request != Request::Scan) return true;
    bool errorsSeen = false, entropySeen = false, fileSeen = false;
    for (const std::string& argument : arguments) {
        if (ParseSwitch(argument, "showerrors", options.showErrors, errorsSeen, problem) ||
            ParseSwitch(argument, "showentropy", options.showEntropy, entropySeen, problem)) {
            if (!problem.empty()) return false;
        } else if (!argument.empty() && argument[0] == '-') {
            problem = "unknown option " + argument;
            return false;
        } else if (fileSeen) {
            problem = "more than one FILE";
            return false;
        } else {
            options.file = argument;
            fileSeen = true;
        }
    }
    if (!fileSeen) problem = "no FILE given";
    return fileSeen;
}

ScanResult ScanSource(ByteSource& source, const std::string& name, const ScanOptions& options) {
    if (source.Size() == 0)
        return {OutputLine("error: cannot scan (empty file): " + name), EXIT_FILE_ERROR};
    ByteCache cache(source);  // every byte read from `source` once at most
    Reader reader(cache);
    Report report;
    RuleSet userRules = ParseRules(options.userRules, options.userRulesName);
    Identify(reader, report, {&BuiltinFormatRows(), &userRules});
    if (!options.userRulesProblem.empty()) report.Problem(options.userRulesProblem);
    for (const std::string& problem : userRules.problems) report.Problem(problem);
    size_t unchecked = 0;
    ReportDetections(
        MatchRules(reader, report.places, {&BuiltinRules(), &userRules}, &unchecked),
        source.Size(), report);
    ReportUnchecked(unchecked, report);
    if (!options.showEntropy && !report.digest)
        return {OutputText(report, nullptr, options.showErrors), EXIT_SCANNED};

    cache.KeepNoMore();
    EntropyResult entropy = ReadPass(cache, report, options.entropyBudgetMs);
    if (!options.showEntropy) return {OutputText(report, nullptr, options.showErrors), EXIT_SCANNED};
    if (!entropy.complete) return {OutputLine("error: cannot read: " + name), EXIT_FILE_ERROR};
    return {OutputText(report, &entropy, options.showErrors), EXIT_SCANNED};
}

}  // namespace qvrc
