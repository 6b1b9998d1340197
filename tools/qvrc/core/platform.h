// The few calls a run needs of its system, which the platform layers,
// windows/ and posix/, supply: the run itself (run.h) is the same on every
// system.
#pragma once

#include <cstddef>
#include <string>

#include "core/about.h"
#include "core/scan.h"

namespace qvrc {

class Platform {
public:
    virtual ~Platform() = default;

    // How the program is called on this system: its file, its spellings of help.
    virtual const Conventions& Ways() const = 0;
    // Text made of the arguments (UTF-8, as they are parsed) as this system
    // prints it: in its code page.
    virtual std::string Printed(const std::string& utf8) const = 0;
    // The scanner's CR LF lines with this system's line ends.
    virtual std::string WithLineEnds(const std::string& lines) const = 0;
    // All of `text` on standard output; false when it could not be written.
    virtual bool Write(const std::string& text) = 0;
    // All of `text` on standard error, for the messages of bad use.
    virtual void WriteError(const std::string& text) = 0;
    // The user's rules file beside the scanner: its bytes, or empty when
    // there is none; `problem` says why one that is there was not read.
    virtual std::string ReadUserRules(std::string& problem) = 0;

    // The text output of the file at `path` (UTF-8), opened as this system
    // opens files and shown as `shown`.
    virtual ScanResult ScanFileText(const std::string& path, const std::string& shown,
                                    const ScanOptions& options) = 0;
    // Every FILE and FOLDER of a --json run, and the paths of standard
    // input for "-", scanned to JSON (core/json_run.h's RunJson over the
    // system's walk and files); the run's exit code.
    virtual int ScanJson(const ScanOptions& options) = 0;
};

}  // namespace qvrc
