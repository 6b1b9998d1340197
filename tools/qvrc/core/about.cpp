/*
 * Decides whether the command line asks for text about the program instead of a scan, and builds
 * that text. AboutRequest makes the choice, and its result is meant to be passed to AboutText when
 * it is Help or Version. Both answers start with the same title and go through Lines, so they
 * share their line ends.
 */
#include "core/about.h"

#include <iterator>

#include "core/scan.h"

namespace qvrc {

namespace {

// The lines behind the title and the usage line; each within MAX_LINE_LENGTH.
const char* const HELP_LINES[] = {
    "       qvrc --help | --version",
    "       qvrc --json [--jobs=N] FILE|FOLDER|-...",
    "Tells what FILE is, what built it and what was done to it, from its own bytes, never its name.",
    "  -showerrors:yes|no    add \"problem:\" lines (default yes)",
    "  -showentropy:yes|no   add \"entropy:\" lines (default no)",
    "Output: at most 10 lines of at most 120 characters, what matters most first.",
    "  first line            the type: format, machine, EXE or DLL, subsystem, version, size",
    "  linked:, sections:    an executable's link time and section names",
    "  overlay:              bytes behind the end of an executable's image",
    "  packer hint:          section names that an executable packer leaves",
    "  entropy:              bits per byte; 7.20 and up packed or encrypted, 6.80 and up compressed",
    "  section entropy:      bits per byte of each PE section's raw data",
    "  problem:              what is damaged or cut short in the file",
    "  error:                the file is missing, unreadable, empty or a folder (exit code 1)",
    "--json: one JSON object a file (JSON Lines, UTF-8), every finding whole, FOLDERs walked,",
    "  files scanned on every core (--jobs=N: on N threads), - for paths on standard input.",
    "Exit codes: 0 scanned, 1 error, 2 bad use.",
};

// The last line gets its CR LF too, so the caller need not add one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

Request AboutRequest(const std::vector<std::string>& arguments) {
    // The option counts only when it stands alone: "--help" with a file name behind it is still a
    // Scan.
    if (arguments.size() != 1) return Request::Scan;
    if (arguments[0] == "--help") return Request::Help;
    if (arguments[0] == "--version") return Request::Version;
    return Request::Scan;
}

std::string AboutText(Request request, const std::string& version, const std::string& copyright) {
    std::string title = "qvrc " + version + ", the Quivarro console scanner";
    // Version ends here with two lines. Every other value, Scan included, gets the help text
    // below.
    if (request == Request::Version) return Lines({title, copyright});
    std::vector<std::string> lines{title, USAGE};
    lines.insert(lines.end(), std::begin(HELP_LINES), std::end(HELP_LINES));
    return Lines(lines);
}

}  // namespace qvrc
