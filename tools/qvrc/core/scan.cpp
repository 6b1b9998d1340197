#include "core/scan.h"

#include <algorithm>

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
    std::string lower = Lower(argument), option = std::string("-") + name;
    if (lower != option && lower.rfind(option + ":", 0) != 0) return false;
    std::string setting = argument.substr(std::min(argument.size(), option.size() + 1));
    if (seen) problem = "option " + option + " given twice";
    else if (lower == option) problem = option + " needs :yes or :no";
    else if (Lower(setting) != "yes" && Lower(setting) != "no")
        problem = option + " takes yes or no, not \"" + setting + "\"";
    seen = true;
    value = Lower(setting) == "yes";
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
    bool errorsSeen = false, entropySeen = false, fileSeen = false;
    for (const std::string& argument : arguments) {
        if (Request request = RequestOf(argument); request != Request::Scan) {
            options.request = request;
            if (arguments.size() == 1) return true;
            problem = argument + " stands alone, without FILE or options";
            return false;
        }
        if (ParseSwitch(argument, "showerrors", options.showErrors, errorsSeen, problem) ||
            ParseSwitch(argument, "showentropy", options.showEntropy, entropySeen, problem)) {
            if (!problem.empty()) return false;
        } else if (!argument.empty() && argument[0] == '-') {
            problem = "unknown option " + argument;
            return false;
        } else if (fileSeen) {
            problem = "more than one FILE (put a name with blanks in quotes)";
            return false;
        } else if (argument.empty()) {
            problem = "the FILE name is empty";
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
        return {OutputLine(Labelled(LineKind::Error, "cannot scan (empty file): " + name)),
                EXIT_FILE_ERROR};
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
    if (!entropy.complete)
        return {OutputLine(Labelled(LineKind::Error, "cannot read: " + name)), EXIT_FILE_ERROR};
    return {OutputText(report, &entropy, options.showErrors), EXIT_SCANNED};
}

}  // namespace qvrc
