// The hand-over between the one thread that names the files of a run, the
// threads that scan them and the one that writes their results, in the
// order named: a window of slots, numbered as named. The lock is taken
// for runs of entries, not for each: the namer reserves and publishes
// runs of slots, a worker hands in the results of the run it scanned and
// takes the next (one entry when few wait, more when many do), the writer
// takes every result ready in order at once. And each is woken only when
// it can go on, a batch at a time: the namer when there is room again,
// idle workers when files wait to be scanned, the writer when the result
// it waits for is in with others behind it (at once when the namer waits
// for input, so that a program handing over one path at a time gets its
// answer). More threads therefore never wait on each other more.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qvrc {

// A run of entries by their numbers: [first, first + count).
struct EntryRun {
    size_t first = 0, count = 0;
};

class OrderedWindow {
public:
    // `slots`: how far naming and scanning may run ahead of the writing;
    // `workers`: the threads that scan.
    OrderedWindow(size_t slots, size_t workers);

    size_t Slots() const { return slots_; }

    // The namer: the next free slots, at most `most` and at least one once
    // there is room (entry n goes to slot n % Slots()); none once the
    // writing failed.
    EntryRun Reserve(size_t most);
    // The next `count` reserved entries are in their slots: workers may
    // take them.
    void Publish(size_t count);
    // The namer is about to wait for more input: what is named so far is
    // scanned and written now, not when more comes.
    void Hand();
    // Nothing more will be named.
    void End();

    // A worker: hands in `results`, those of the run `done`, and takes the
    // next run of entries to scan: none when there is none left to take.
    EntryRun Next(EntryRun done, std::vector<std::string>& results);

    // The writer: frees the slots of the batch before, then waits until the
    // next result in order is in and moves it, and every one ready after
    // it, into `batch`; false when every result has been written.
    bool TakeReady(std::vector<std::string>& batch);
    // After a failed write: nothing more is named or begun.
    void Stop();

private:
    // Entries named before idle workers are woken; results ready before the
    // writer is (unless something waits for it); entries a worker takes at
    // once at most.
    static constexpr size_t WAKE_EVERY = 16, WRITE_EVERY = 32, TAKE_MOST = 8;

    bool AllWritten() const { return stopped_ || (ended_ && handedOut_ == published_); }
    bool WriterCanGo() const;
    void WakeAll();

    const size_t slots_, workers_;
    std::mutex mutex_;
    std::condition_variable room_, work_, ready_;
    std::vector<std::string> results_;
    std::vector<char> done_;  // of each slot, whether its result is in
    size_t reserved_ = 0;     // entries the namer has slots for
    size_t published_ = 0;    // entries a worker may take
    size_t taken_ = 0;        // entries taken by a worker
    size_t handedOut_ = 0;    // results moved to the writer
    size_t freed_ = 0;        // slots free again: their results are written
    size_t readyCount_ = 0;   // results in, not yet handed to the writer
    size_t idleWorkers_ = 0;
    bool namerWaits_ = false, writerWaits_ = false;
    bool waitsForInput_ = false;  // the namer, since Hand
    bool ended_ = false, stopped_ = false;
};

}  // namespace qvrc
