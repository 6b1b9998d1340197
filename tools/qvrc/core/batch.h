// Files opened through a platform's file source and scanned: one alone, or
// many on many threads, their results written in the order given (the same
// input gives the same output whatever the threads' timing).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "core/scan.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "report/line_kinds.h"

namespace qvrc {

// `asked`, or one per core when `asked` is 0.
unsigned JobsToUse(unsigned asked);

// Runs `work` for 0 .. count-1 on `jobs` threads and hands each result to
// `write`, on the calling thread, in index order, each as soon as it and
// all before it are done. Threads run at most a bounded window ahead of the
// writing, so a slow file holds back memory, not the other threads' work
// for ever. When `write` returns false (the output is gone), no more work
// is begun and the rest is not written. `work` must not throw. False when
// a write failed.
bool RunInOrder(size_t count, unsigned jobs, const std::function<std::string(size_t)>& work,
                const std::function<bool(const std::string&)>& write);

// One file's JSON object from `scan`, which opens and scans the file, or
// sets `problem` when it cannot: then, or when `scan` throws (a file that
// needs more memory than there is), the file's error object.
ScanResult GuardedJson(const JsonPath& path,
                       const std::function<ScanResult(std::string& problem)>& scan);

// One walked file's JSON object, opened through the platform's `FileSource`
// at its own `path`: what the walk found wrong with it, or what opening or
// reading it met, is its error object. What a folder holds that opens as
// no file (a FIFO, a socket, a device: `inFolder`) gives nothing, as a
// walk that can tell them by their names leaves them out.
template <typename FileSource, typename PlatformPath>
ScanResult ScanFileJson(const PlatformPath& path, const std::string& walkProblem, bool inFolder,
                        const JsonPath& shown, const ScanOptions& options) {
    return GuardedJson(shown, [&](std::string& problem) -> ScanResult {
        problem = walkProblem;
        FileSource file;
        if (problem.empty() && !file.Open(path, problem) && inFolder && file.NotAFile()) {
            problem.clear();
            return {"", EXIT_SCANNED};
        }
        if (!problem.empty()) return {"", EXIT_FILE_ERROR};
        ScanResult scanned = ScanSourceJson(file, shown, options);
        if (file.Failed()) problem = file.ReadProblem();
        return scanned;
    });
}

// One file's text output, opened through the platform's `FileSource` at its
// own `path` and shown as `shown`; what opening or reading it met is one
// error line instead. The reason comes before the path, so that it shows
// even when a long path is cut at the end of the line.
template <typename FileSource, typename PlatformPath>
ScanResult ScanFileText(const PlatformPath& path, const std::string& shown,
                        const ScanOptions& options) {
    std::string problem;
    FileSource file;
    if (file.Open(path, problem)) {
        ScanResult scanned = ScanSource(file, shown, options);
        if (!file.Failed()) return scanned;
        problem = file.ReadProblem();
    }
    return {OutputLine(Labelled(LineKind::Error, problem + ": " + shown)), EXIT_FILE_ERROR};
}

// The objects of `count` files from `scanOne`, on the options' threads and
// written in order by `write`; the exit code of the whole run.
template <typename ScanOne>
int ScanAllJson(size_t count, const ScanOptions& options, ScanOne scanOne,
                const std::function<bool(const std::string&)>& write) {
    std::atomic<bool> failed{false};
    bool written = RunInOrder(
        count, options.jobs,
        [&](size_t i) {
            ScanResult result = scanOne(i);
            if (result.exitCode != EXIT_SCANNED) failed = true;
            return result.text;
        },
        write);
    if (!written) return EXIT_FILE_ERROR;
    return failed ? EXIT_FILE_ERROR : EXIT_SCANNED;
}

}  // namespace qvrc
