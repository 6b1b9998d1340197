// The hand-over between the one thread that names the files of a run, the
// threads that scan them and the one that writes their results, in the
// order named: a window of slots, numbered as named. Each side takes the
// lock once per file (a worker once for the result it hands in and the
// next file it takes), the writer once per batch of results; and each is
// woken only when it can go on: the namer when there is room again, a
// worker when there is a file to scan, the writer when the result it waits
// for is in. More threads therefore never wait on each other more.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qvrc {

class OrderedWindow {
public:
    static constexpr size_t NONE = SIZE_MAX;

    // `slots`: how far naming and scanning may run ahead of the writing.
    explicit OrderedWindow(size_t slots);

    size_t Slots() const { return slots_; }

    // The namer: the number of the next entry, once its slot is free (the
    // entry goes to slot number % Slots()), or NONE once the writing failed.
    size_t Reserve();
    // The reserved entry is in its slot: a worker may take it.
    void Publish();
    // Nothing more will be named.
    void End();

    // A worker: hands in the result of `finished` (NONE for none yet) and
    // takes the number of the next entry to scan, or NONE when there is
    // none left to take.
    size_t Next(size_t finished, std::string&& result);

    // The writer: frees the slots of the batch before, then waits until the
    // next result in order is in and moves it, and every one ready after
    // it, into `batch`; false when every result has been written.
    bool TakeReady(std::vector<std::string>& batch);
    // After a failed write: nothing more is named or begun.
    void Stop();

private:
    bool AllWritten() const { return stopped_ || (ended_ && handedOut_ == published_); }

    const size_t slots_;
    std::mutex mutex_;
    std::condition_variable room_, work_, ready_;
    std::vector<std::string> results_;
    std::vector<char> done_;  // of each slot, whether its result is in
    size_t published_ = 0;    // entries a worker may take
    size_t taken_ = 0;        // entries taken by a worker
    size_t handedOut_ = 0;    // results moved to the writer
    size_t freed_ = 0;        // slots free again: their results are written
    size_t idleWorkers_ = 0;
    bool namerWaits_ = false, writerWaits_ = false;
    bool ended_ = false, stopped_ = false;
};

}  // namespace qvrc
