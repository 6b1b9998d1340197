// What qvrc says about itself, asked with --help or --version.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

enum class Request { Scan, Help, Version };

// Help or Version when the one argument is --help or --version; Scan for
// anything else, which the scan's own parsing then judges.
Request AboutRequest(const std::vector<std::string>& arguments);

// The whole answer to Help or Version, CR LF lines.
std::string AboutText(Request request, const std::string& version, const std::string& copyright);

}  // namespace qvrc
