// Many files on many threads, their results written in the order given:
// the same input gives the same output whatever the threads' timing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/scan.h"
#include "report/json_output.h"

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

}  // namespace qvrc
