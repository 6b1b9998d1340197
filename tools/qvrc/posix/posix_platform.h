// The POSIX layer's calls for the run (core/platform.h): lines end in LF,
// text is printed as it is (UTF-8, the system's text), files are opened,
// folders walked and the rules file read as this system does.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/json_run.h"
#include "core/platform.h"
#include "fields/unicode.h"
#include "posix/file_source.h"
#include "posix/folder_walk.h"
#include "posix/user_rules_file.h"

namespace qvrc {

class PosixPlatform : public Platform {
public:
    const Conventions& Ways() const override { return POSIX_CONVENTIONS; }

    std::string Printed(const std::string& utf8) const override { return utf8; }

    std::string WithLineEnds(const std::string& lines) const override {
        std::string lf;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!(lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n')) lf += lines[i];
        return lf;
    }

    bool Write(const std::string& text) override { return WriteAll(STDOUT_FILENO, text); }

    void WriteError(const std::string& text) override { WriteAll(STDERR_FILENO, text); }

    std::string ReadUserRules(std::string& problem) override {
        return qvrc::ReadUserRules(problem);
    }

    ScanResult ScanFileText(const std::string& path, const std::string& shown,
                            const ScanOptions& options) override {
        return qvrc::ScanFileText<FileSource>(path, shown, options);
    }

    int ScanJson(const ScanOptions& options) override { return RunJson(*this, options); }

    // For RunJson (core/json_run.h).
    using Entry = WalkEntry;

    bool Walk(const std::string& argument, ordered::Feed<Entry>& feed) {
        return qvrc::Walk(argument, feed);
    }

    Entry Refused(const std::string& path, const std::string& problem) { return {path, problem}; }

    size_t ReadInput(char* buffer, size_t size) {
        for (;;) {
            ssize_t got = read(STDIN_FILENO, buffer, size);
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
    }

    // The path's bytes in the JSON too when they are not UTF-8.
    ScanResult ScanEntry(const Entry& entry, const ScanOptions& options) {
        JsonPath shown{entry.path, IsUtf8(entry.path) ? std::string() : entry.path};
        return ScanFileJson<FileSource>(entry.path, entry.problem, entry.inFolder, shown, options);
    }

private:
    // However the system splits the writes.
    static bool WriteAll(int descriptor, const std::string& text) {
        for (size_t done = 0; done < text.size();) {
            ssize_t wrote = write(descriptor, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<size_t>(wrote);
        }
        return true;
    }
};

}  // namespace qvrc
