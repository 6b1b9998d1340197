#include "core/ordered_window.h"

#include <algorithm>

namespace qvrc {

OrderedWindow::OrderedWindow(size_t slots, size_t workers)
    : slots_(slots > 0 ? slots : 1),
      workers_(workers > 0 ? workers : 1),
      results_(slots_),
      done_(slots_, 0) {}

EntryRun OrderedWindow::Reserve(size_t most) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_ && reserved_ - freed_ >= slots_) {
        namerWaits_ = true;
        WakeAll();  // whatever is held back can go on: there is nothing else to do
        room_.wait(lock);
    }
    namerWaits_ = false;
    if (stopped_) return {};
    EntryRun run{reserved_, std::min(most, slots_ - (reserved_ - freed_))};
    reserved_ += run.count;
    return run;
}

// Idle workers are woken a batch of entries at a time, not for each one:
// a walk that names files faster than one worker scans them would
// otherwise wake one worker for each file, to scan it and sleep again.
void OrderedWindow::Publish(size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    published_ += count;
    waitsForInput_ = false;
    if (idleWorkers_ > 0 && published_ - taken_ >= WAKE_EVERY) work_.notify_one();
}

void OrderedWindow::Hand() {
    std::lock_guard<std::mutex> lock(mutex_);
    waitsForInput_ = true;
    WakeAll();
}

void OrderedWindow::WakeAll() {
    if (idleWorkers_ > 0 && taken_ < published_) work_.notify_all();
    if (WriterCanGo()) ready_.notify_one();
}

// The writer waits for the next result in order; once that is in, it is
// woken when enough are ready behind it to write at once, or when waiting
// longer would hold something up: the namer (it waits for room or input)
// or the end.
bool OrderedWindow::WriterCanGo() const {
    return writerWaits_ && done_[handedOut_ % slots_] &&
           (readyCount_ >= WRITE_EVERY || waitsForInput_ || namerWaits_ || ended_);
}

void OrderedWindow::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    work_.notify_all();  // once a run: every idle worker ends
    ready_.notify_one();
}

// A worker takes a share of what waits, so that no file waits behind
// another's for long: one entry when few wait, up to TAKE_MOST when the
// namer is far ahead of the workers.
EntryRun OrderedWindow::Next(EntryRun done, std::vector<std::string>& results) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (size_t i = 0; i < done.count; ++i) {
        results_[(done.first + i) % slots_] = std::move(results[i]);
        done_[(done.first + i) % slots_] = 1;
    }
    readyCount_ += done.count;
    if (done.count > 0 && WriterCanGo()) ready_.notify_one();
    while (!stopped_ && !ended_ && taken_ == published_) {
        ++idleWorkers_;
        work_.wait(lock);
        --idleWorkers_;
    }
    if (stopped_ || taken_ == published_) return {};
    size_t share = (published_ - taken_) / (2 * workers_);
    EntryRun run{taken_, std::clamp<size_t>(share, 1, TAKE_MOST)};
    taken_ += run.count;
    return run;
}

bool OrderedWindow::TakeReady(std::vector<std::string>& batch) {
    batch.clear();
    std::unique_lock<std::mutex> lock(mutex_);
    bool wakeNamer = namerWaits_ && freed_ < handedOut_;
    freed_ = handedOut_;
    if (wakeNamer) room_.notify_one();
    while (!AllWritten() && !done_[handedOut_ % slots_]) {
        writerWaits_ = true;
        ready_.wait(lock);
    }
    writerWaits_ = false;
    if (AllWritten()) return false;
    for (; handedOut_ < published_ && done_[handedOut_ % slots_]; ++handedOut_) {
        batch.push_back(std::move(results_[handedOut_ % slots_]));
        done_[handedOut_ % slots_] = 0;
    }
    readyCount_ -= batch.size();
    return true;
}

void OrderedWindow::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    room_.notify_all();
    work_.notify_all();
}

}  // namespace qvrc
