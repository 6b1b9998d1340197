// What qvrc says about itself, asked with --help (or -h, and /? on Windows)
// or --version, and the usage that bad use is answered with.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

enum class Request { Scan, Help, Version };

// How the program is called on its system, where the two differ.
struct Conventions {
    const char* program;  // the program's file, beside which qvrc.rules lies
    bool slashHelp;       // /? and -? ask for help too, as Windows programs do
};

constexpr Conventions WINDOWS_CONVENTIONS = {"qvrc.exe", true};
constexpr Conventions POSIX_CONVENTIONS = {"qvrc", false};

// Help for --help, -h (and /?, -? where the conventions say so); Version
// for --version; Scan for any other argument, which the scan's own parsing
// then judges.
Request RequestOf(const std::string& argument, const Conventions& conventions);

// The ways to call the program, one a line: FILE, --json, the requests.
std::vector<std::string> UsageLines(const Conventions& conventions);

// The whole answer to Help or Version, CR LF lines.
std::string AboutText(Request request, const std::string& version, const std::string& copyright,
                      const Conventions& conventions);

}  // namespace qvrc
