// Files opened through a platform's file source and scanned: one alone, or
// many on many threads, their results written in the order named (the same
// input gives the same output whatever the threads' timing).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ordered_window.h"
#include "core/scan.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "read/buffer_pool.h"
#include "report/line_kinds.h"

namespace qvrc {

// `asked`, or one per core when `asked` is 0.
unsigned JobsToUse(unsigned asked);

// Results in order, handed to the writing a batch at a time: false when
// the output is gone.
using WriteBatch = std::function<bool(const std::vector<std::string>& batch)>;

namespace ordered {

// Files a thread may run ahead of the writing: enough that the others go
// on while one reads a file of hundreds of MiB (at tens of thousands of
// files a second), about a KiB each while they wait.
constexpr size_t AHEAD_PER_JOB = 4096;
constexpr size_t ONE_THREAD_BATCH = 64 * 1024;  // bytes of results kept back on one thread

// What `name` hands its entries to, on the namer's thread: Add is false once
// nothing more is wanted (the output is gone); Flush, called before the
// namer waits for more input, writes what is done so far.
template <typename Entry>
class Feed {
public:
    virtual ~Feed() = default;
    virtual bool Add(Entry&& entry) = 0;
    virtual void Flush() = 0;
};

// One thread names, scans and writes, in turn: results are kept back
// until they fill a batch or the namer is about to wait for input.
template <typename Entry, typename Scan>
class InlineFeed : public Feed<Entry> {
public:
    InlineFeed(Scan& scan, const WriteBatch& write) : scan_(scan), write_(write) {}

    bool Add(Entry&& entry) override {
        if (failed_) return false;
        batch_.push_back(scan_(entry));
        bytes_ += batch_.back().size();
        if (bytes_ >= ONE_THREAD_BATCH) Flush();
        return !failed_;
    }
    void Flush() override {
        if (!failed_ && !batch_.empty() && !write_(batch_)) failed_ = true;
        batch_.clear();
        bytes_ = 0;
    }
    bool Failed() const { return failed_; }

private:
    Scan& scan_;
    const WriteBatch& write_;
    std::vector<std::string> batch_;
    size_t bytes_ = 0;
    bool failed_ = false;
};

// Entries into the window's slots, for the scanning threads: slots are
// reserved and published a run at a time, and what is named is published
// before the namer waits for input, and at the end.
template <typename Entry>
class WindowFeed : public Feed<Entry> {
public:
    static constexpr size_t RUN = 16;  // entries published at once at most

    WindowFeed(OrderedWindow& window, std::vector<Entry>& entries)
        : window_(window), entries_(entries) {}

    bool Add(Entry&& entry) override {
        if (filled_ == reserved_.count) {
            Publish();
            reserved_ = window_.Reserve(RUN);
            if (reserved_.count == 0) return false;
        }
        entries_[(reserved_.first + filled_++) % window_.Slots()] = std::move(entry);
        return true;
    }
    void Flush() override {
        Publish();
        window_.Hand();
    }
    // What is filled of the reserved run, for the workers.
    void Publish() {
        if (filled_ > published_) window_.Publish(filled_ - published_);
        published_ = filled_;
        if (filled_ == reserved_.count) reserved_ = {}, filled_ = published_ = 0;
    }

private:
    OrderedWindow& window_;
    std::vector<Entry>& entries_;
    EntryRun reserved_;
    size_t filled_ = 0, published_ = 0;  // of the reserved run
};

}  // namespace ordered

// Scans every entry that `name` hands its feed (an ordered::Feed<Entry>&)
// with `scan` (Entry& to its result), on `jobs` threads while `name` goes
// on naming on a thread of its own, and hands the results to `write` on
// the calling thread in the order named, each as soon as it and all before
// it are done. Naming and scanning run at most a bounded window ahead of
// the writing, so memory does not grow with the number of entries, and a
// slow file holds back memory, not the other threads' work for ever. On
// one thread there are no other threads: each entry is scanned as it is
// named. When `write` returns false (the output is gone), nothing more is
// named or begun and the rest is not written. `scan` must not throw.
// False when a write failed.
template <typename Entry, typename Name, typename Scan>
bool ScanInOrder(unsigned jobs, Name name, Scan scan, const WriteBatch& write) {
    jobs = JobsToUse(jobs);
    if (jobs == 1) {
        BufferPool pool;
        PoolInUse use(pool);
        ordered::InlineFeed<Entry, Scan> feed(scan, write);
        name(feed);
        feed.Flush();
        return !feed.Failed();
    }
    OrderedWindow window(jobs * ordered::AHEAD_PER_JOB, jobs);
    std::vector<Entry> entries(window.Slots());
    std::thread namer([&] {
        ordered::WindowFeed<Entry> feed(window, entries);
        name(feed);
        feed.Publish();
        window.End();
    });
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i)
        workers.emplace_back([&] {
            BufferPool pool;
            PoolInUse use(pool);
            std::vector<std::string> results;
            for (EntryRun run = window.Next({}, results); run.count > 0;
                 run = window.Next(run, results)) {
                results.resize(run.count);
                for (size_t k = 0; k < run.count; ++k) {
                    Entry entry = std::move(entries[(run.first + k) % window.Slots()]);
                    results[k] = scan(entry);
                }
            }
        });
    bool written = true;
    std::vector<std::string> batch;
    while (written && window.TakeReady(batch))
        if (!write(batch)) {
            window.Stop();
            written = false;
        }
    for (std::thread& worker : workers) worker.join();
    namer.join();
    return written;
}

// Runs `work` for 0 .. count-1 as ScanInOrder scans entries, and hands each
// result to `write`, in index order. False when a write failed.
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

}  // namespace qvrc
