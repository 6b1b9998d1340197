#include "core/run.h"

#include "core/batch.h"

namespace qvrc {
namespace {

int Finish(Platform& platform, const std::string& lines, int exitCode) {
    platform.Write(platform.WithLineEnds(lines));
    return exitCode;
}

// JSON Lines in UTF-8, whatever the code page: they are for programs. Paths
// from standard input are UTF-8 too.
int ScanJson(Platform& platform, const ScanOptions& options) {
    for (const std::string& argument : options.files) {
        if (argument != PATHS_FROM_INPUT) {
            platform.Walk(argument);
            continue;
        }
        for (const std::string& path : InputPaths(platform.ReadInput())) platform.Walk(path);
    }
    return ScanAllJson(
        platform.WalkedCount(), options,
        [&](size_t i) { return platform.ScanWalkedJson(i, options); },
        [&](const std::string& text) { return platform.Write(text); });
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const std::string& version,
        const std::string& copyright, Platform& platform) {
    ScanOptions options;
    std::string problem;
    if (!ParseArguments(arguments, options, problem)) {
        std::string line = OutputLine(platform.Printed("qvrc: " + problem + "; " + USAGE));
        return Finish(platform, line, EXIT_USAGE);
    }
    if (options.request != Request::Scan)
        return Finish(platform, AboutText(options.request, version, copyright), EXIT_SCANNED);
    options.userRules = platform.ReadUserRules(options.userRulesProblem);
    if (options.json) {
        ParseUserRulesOnce(options);
        return ScanJson(platform, options);
    }
    const std::string& path = options.files.front();
    ScanResult output = platform.ScanFileText(path, platform.Printed(path), options);
    return Finish(platform, output.text, output.exitCode);
}

}  // namespace qvrc
