#include "core/batch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace qvrc {
namespace {

constexpr size_t AHEAD_PER_JOB = 64;  // results a thread may hold unwritten

class OrderedResults {
public:
    OrderedResults(size_t count, size_t window) : count_(count), window_(window) {}

    // The next index to work on, or `count` when there is none; waits while
    // the window ahead of the writing is full.
    size_t Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_.wait(lock, [&] { return next_ >= count_ || next_ < written_ + window_; });
        return next_ < count_ ? next_++ : count_;
    }

    void Put(size_t index, std::string result) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.emplace(index, std::move(result));
        ready_.notify_one();
    }

    // Every result in order, on the calling thread, outside the lock; after
    // a failed write, none is begun any more.
    bool WriteAll(const std::function<bool(const std::string&)>& write) {
        for (size_t index = 0; index < count_; ++index) {
            std::string result;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return done_.count(index) > 0; });
                result = std::move(done_[index]);
                done_.erase(index);
                written_ = index + 1;
            }
            taken_.notify_all();
            if (!write(result)) {
                Stop();
                return false;
            }
        }
        return true;
    }

private:
    // No index is handed out any more; the threads end with their current one.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            next_ = count_;
        }
        taken_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable taken_, ready_;
    std::map<size_t, std::string> done_;
    size_t count_, window_;
    size_t next_ = 0, written_ = 0;
};

}  // namespace

unsigned JobsToUse(unsigned asked) {
    if (asked > 0) return asked;
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

bool RunInOrder(size_t count, unsigned jobs, const std::function<std::string(size_t)>& work,
                const std::function<bool(const std::string&)>& write) {
    jobs = JobsToUse(jobs);
    if (jobs > count) jobs = static_cast<unsigned>(count > 0 ? count : 1);
    OrderedResults results(count, jobs * AHEAD_PER_JOB);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < jobs; ++i)
        threads.emplace_back([&] {
            for (size_t index; (index = results.Take()) < count;) results.Put(index, work(index));
        });
    bool written = results.WriteAll(write);
    for (std::thread& thread : threads) thread.join();
    return written;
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
