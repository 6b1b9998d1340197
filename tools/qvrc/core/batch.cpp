#include "core/batch.h"

#include <new>
#include <thread>

namespace qvrc {

unsigned JobsToUse(unsigned asked) {
    if (asked > 0) return asked;
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

bool RunInOrder(size_t count, unsigned jobs, const std::function<std::string(size_t)>& work,
                const std::function<bool(const std::string&)>& write) {
    return ScanInOrder<size_t>(
        jobs,
        [count](ordered::Feed<size_t>& feed) {
            for (size_t i = 0; i < count; ++i)
                if (!feed.Add(size_t(i))) return;
        },
        [&](size_t& index) { return work(index); },
        [&](const std::vector<std::string>& batch) {
            for (const std::string& result : batch)
                if (!write(result)) return false;
            return true;
        });
}

ScanResult GuardedJson(const JsonPath& path,
                       const std::function<ScanResult(std::string& problem)>& scan) {
    std::string problem;
    ScanResult result{"", EXIT_SCANNED};
    try {
        result = scan(problem);
    } catch (const std::bad_alloc&) {
        problem = "cannot scan (out of memory)";
    } catch (const std::exception&) {
        problem = "cannot scan (internal error)";
    }
    if (problem.empty()) return result;
    return {JsonErrorObject(path, problem), EXIT_FILE_ERROR};
}

}  // namespace qvrc
