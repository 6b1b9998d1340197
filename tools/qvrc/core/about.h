// What qvrc says about itself, asked with --help (or -h, /?) or --version.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

enum class Request { Scan, Help, Version };

// Help for --help, -h, /? or -?; Version for --version; Scan for any other
// argument, which the scan's own parsing then judges.
Request RequestOf(const std::string& argument);

// The whole answer to Help or Version, CR LF lines.
std::string AboutText(Request request, const std::string& version, const std::string& copyright);

}  // namespace qvrc
