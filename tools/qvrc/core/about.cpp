#include "core/about.h"

#include <iterator>

#include "output/legend.h"

namespace qvrc {

namespace {

// Each line within MAX_LINE_LENGTH; the legend of the lines comes from
// their table, between the head and the tail.
const char* const HELP_HEAD[] = {
    "Tells what FILE is, what built it and what was done to it, from its own bytes, never its "
    "name.",
    "  -showerrors:yes|no    add \"problem:\" lines (default yes)",
    "  -showentropy:yes|no   add \"entropy:\" lines (default no)",
    "Several FILEs: each under a line that names it.",
    "Output: at most 10 lines of at most 120 characters, in this order (later kinds give way "
    "first):",
};
const char* const HELP_TAIL[] = {
    "--json: one JSON object a file (JSON Lines, UTF-8), every finding whole, FOLDERs walked,",
    "  files scanned on every core (--jobs=N: on N threads), - for paths on standard input.",
    "Exit codes: 0 scanned, 1 a file could not be scanned, 2 bad use.",
};

// The last line gets its CR LF too, so the caller need not add one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

Request RequestOf(const std::string& argument, const Conventions& conventions) {
    if (argument == "--help" || argument == "-h") return Request::Help;
    if (conventions.slashHelp && (argument == "/?" || argument == "-?")) return Request::Help;
    return argument == "--version" ? Request::Version : Request::Scan;
}

std::vector<std::string> UsageLines(const Conventions& conventions) {
    return {
        "usage: qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]",
        "       qvrc --json [--jobs=N] FILE|FOLDER|-...",
        conventions.slashHelp ? "       qvrc --help | -h | /? | --version"
                              : "       qvrc --help | -h | --version",
    };
}

std::string AboutText(Request request, const std::string& version, const std::string& copyright,
                      const Conventions& conventions) {
    std::string title = "qvrc " + version + ", the Quivarro console scanner";
    if (request == Request::Version) return Lines({title, copyright});
    std::vector<std::string> lines{title};
    for (const std::string& line : UsageLines(conventions)) lines.push_back(line);
    lines.insert(lines.end(), std::begin(HELP_HEAD), std::end(HELP_HEAD));
    for (const std::string& line : LegendLines()) lines.push_back(line);
    lines.insert(lines.end(), std::begin(HELP_TAIL), std::end(HELP_TAIL));
    lines.push_back(std::string("Rules: qvrc.rules beside ") + conventions.program +
                    " adds detection rules; its problems show as \"problem:\" lines.");
    return Lines(lines);
}

}  // namespace qvrc
