#include "core/ordered_window.h"

namespace qvrc {

OrderedWindow::OrderedWindow(size_t slots)
    : slots_(slots > 0 ? slots : 1), results_(slots_), done_(slots_, 0) {}

size_t OrderedWindow::Reserve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_ && published_ - freed_ >= slots_) {
        namerWaits_ = true;
        room_.wait(lock);
    }
    namerWaits_ = false;
    return stopped_ ? NONE : published_;
}

void OrderedWindow::Publish() {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++published_;
        wake = idleWorkers_ > 0;
    }
    if (wake) work_.notify_one();
}

void OrderedWindow::End() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    work_.notify_all();  // once a run: every idle worker ends
    ready_.notify_one();
}

size_t OrderedWindow::Next(size_t finished, std::string&& result) {
    bool wakeWriter = false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished != NONE) {
        results_[finished % slots_] = std::move(result);
        done_[finished % slots_] = 1;
        wakeWriter = writerWaits_ && finished == handedOut_;
    }
    if (wakeWriter) ready_.notify_one();
    while (!stopped_ && !ended_ && taken_ == published_) {
        ++idleWorkers_;
        work_.wait(lock);
        --idleWorkers_;
    }
    return stopped_ || taken_ == published_ ? NONE : taken_++;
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
    return true;
}

void OrderedWindow::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    room_.notify_all();
    work_.notify_all();
}

}  // namespace qvrc
