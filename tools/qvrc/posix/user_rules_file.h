// The user's rules file on POSIX systems: qvrc.rules beside the scanner's
// own file, read whole when it is there and not too large. What the path
// is, is looked at before anything is opened, so that a FIFO of that name
// is never opened for reading (a read would wait for a writer for ever).
// A rules file that is there but cannot be read is said, with why, in the
// words the Windows program uses: its rules would silently not apply.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/not_a_file.h"
#include "posix/system_errors.h"
#include "rules/rules.h"

namespace qvrc {

constexpr off_t USER_RULES_MAX = 1 << 20;  // a larger file is not rules

namespace user_rules {

// The rules file's path: beside the program's own file, links resolved.
inline std::string RulesPath() {
    std::string self(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<size_t>(length) >= self.size()) return "";
    self.resize(static_cast<size_t>(length));
    return self.substr(0, self.find_last_of('/') + 1) + USER_RULES_FILE;
}

// Why what `status` describes holds no rules to read, or empty when its
// bytes may be read.
inline std::string NotRules(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return A_DIRECTORY;
    if (!S_ISREG(status.st_mode)) return RULES_NOT_A_FILE;
    if (status.st_size > USER_RULES_MAX)
        return "larger than " + std::to_string(USER_RULES_MAX >> 10) + " KiB";
    return "";
}

// The `size` bytes of the open file, or empty with the reason.
inline std::string ReadWhole(int file, size_t size, std::string& reason) {
    std::string text(size, '\0');
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(file, text.data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = FileErrorReason(errno);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    if (reason.empty() && done != size) reason = "it shrank while it was read";
    return reason.empty() ? text : "";
}

// The bytes of the regular file at `path`, or empty with the reason.
inline std::string ReadFile(const std::string& path, std::string& reason) {
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        reason = FileErrorReason(errno);
        return "";
    }
    struct stat status;
    std::string text;
    if (fstat(file, &status) != 0)
        reason = FileErrorReason(errno);
    else if ((reason = NotRules(status)).empty())  // the same file still, not one put there since
        text = ReadWhole(file, static_cast<size_t>(status.st_size), reason);
    close(file);
    return text;
}

// The rules' bytes, or empty with the reason; empty with no reason when
// there is no rules file.
inline std::string ReadRules(const std::string& path, std::string& reason) {
    struct stat link, status;
    if (lstat(path.c_str(), &link) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) reason = FileErrorReason(errno);
        return "";
    }
    if (stat(path.c_str(), &status) != 0) {
        reason = errno == ENOENT ? A_LINK_TO_NOTHING : FileErrorReason(errno);
        return "";
    }
    if (!(reason = NotRules(status)).empty()) return "";
    return ReadFile(path, reason);
}

}  // namespace user_rules

// The file's text, or empty when there is none; `problem` says why a file
// that is there was not read: "qvrc.rules not read: a directory".
inline std::string ReadUserRules(std::string& problem) {
    std::string path = user_rules::RulesPath();
    if (path.empty()) return "";
    std::string reason;
    std::string text = user_rules::ReadRules(path, reason);
    if (!reason.empty()) problem = std::string(USER_RULES_FILE) + " not read: " + reason;
    return text;
}

}  // namespace qvrc
