// The user's rules file on POSIX systems: qvrc.rules beside the scanner's
// own file, read whole when it is there and not too large.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

namespace qvrc {

constexpr std::streamoff USER_RULES_MAX = 1 << 20;  // a larger file is not rules

// The file's text, or empty when there is none; `problem` says why a file
// that is there was not read.
inline std::string ReadUserRules(std::string& problem) {
    std::string self(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<size_t>(length) >= self.size()) return "";
    self.resize(static_cast<size_t>(length));
    std::ifstream file(self.substr(0, self.find_last_of('/') + 1) + USER_RULES_FILE,
                       std::ios::binary | std::ios::ate);
    if (!file) return "";
    std::streamoff size = file.tellg();
    if (size > USER_RULES_MAX) {
        problem = std::string(USER_RULES_FILE) + " not read: larger than " +
                  std::to_string(USER_RULES_MAX >> 10) + " KiB";
        return "";
    }
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    file.seekg(0);
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        problem = std::string(USER_RULES_FILE) + " not read";
        return "";
    }
    return text;
}

}  // namespace qvrc
