#include "core/run.h"

#include <algorithm>

#include "core/scan.h"

namespace qvrc {
namespace {

int Finish(Platform& platform, const std::string& lines, int exitCode) {
    platform.Write(platform.WithLineEnds(lines));
    return exitCode;
}

// Nothing on standard output, so that a reader of the JSON or of the lines
// never takes the complaint for a result.
int BadUse(Platform& platform, const std::string& problem) {
    std::string text = platform.Printed("qvrc: " + problem) + "\r\n";
    for (const std::string& line : UsageLines(platform.Ways())) text += line + "\r\n";
    platform.WriteError(platform.WithLineEnds(text));
    return EXIT_USAGE;
}

// One FILE as it always was: its lines alone, in one write. Several as
// file(1) and ls take them: each under a line naming it, a blank line
// between; the exit code says whether any could not be scanned.
int ScanLines(Platform& platform, const ScanOptions& options) {
    if (options.files.size() == 1) {
        const std::string& path = options.files.front();
        ScanResult output = platform.ScanFileText(path, platform.Printed(path), options);
        return Finish(platform, output.text, output.exitCode);
    }
    int exitCode = EXIT_SCANNED;
    for (size_t i = 0; i < options.files.size(); ++i) {
        const std::string& path = options.files[i];
        std::string shown = platform.Printed(path);
        ScanResult output = platform.ScanFileText(path, shown, options);
        exitCode = std::max(exitCode, output.exitCode);
        std::string heading = (i ? "\r\n" : "") + shown + ":\r\n";
        if (!platform.Write(platform.WithLineEnds(heading + output.text))) return EXIT_FILE_ERROR;
    }
    return exitCode;
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const std::string& version,
        const std::string& copyright, Platform& platform) {
    ScanOptions options;
    std::string problem;
    if (!ParseArguments(arguments, options, problem, platform.Ways()))
        return BadUse(platform, problem);
    if (options.request != Request::Scan)
        return Finish(platform, AboutText(options.request, version, copyright, platform.Ways()),
                      EXIT_SCANNED);
    options.userRules = platform.ReadUserRules(options.userRulesProblem);
    ParseUserRulesOnce(options);
    return options.json ? platform.ScanJson(options) : ScanLines(platform, options);
}

}  // namespace qvrc
