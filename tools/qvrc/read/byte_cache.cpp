#include "read/byte_cache.h"

#include <algorithm>
#include <cstring>

namespace qvrc {

void ByteCache::ReadWhole() {
    if (wholeRead_) return;
    wholeRead_ = true;
    whole_.resize(static_cast<size_t>(size_));
    whole_.resize(source_.ReadAt(0, whole_.data(), whole_.size()));
}

void ByteCache::KeepNoMore() {
    std::lock_guard<std::mutex> guard(lock_);
    if (size_ <= WHOLE_READ_MAX) ReadWhole();
    keeping_ = false;
}

void ByteCache::VisitKept(SpanVisitor& visitor, size_t piece) {
    std::lock_guard<std::mutex> guard(lock_);
    if (wholeRead_) {
        for (size_t at = 0; at < whole_.size(); at += piece)
            visitor.Visit(at, whole_.data() + at, std::min(piece, whole_.size() - at));
        return;
    }
    for (const auto& [window, bytes] : windows_)
        if (!bytes.empty()) visitor.Visit(window * CACHE_WINDOW, bytes.data(), bytes.size());
}

size_t ByteCache::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset >= size_) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    if (keeping_) guard.lock();
    if (size_ <= WHOLE_READ_MAX) {
        ReadWhole();
        if (offset >= whole_.size()) return 0;
        size_t n = std::min<size_t>(count, whole_.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, whole_.data() + offset, n);
        return n;
    }
    return FromWindows(offset, static_cast<uint8_t*>(buffer), count);
}

// Kept windows are copied; each run of windows not kept is read with one
// call: whole windows while keeping, else only the bytes asked for. A short
// read ends the copy there.
size_t ByteCache::FromWindows(uint64_t offset, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        uint64_t at = offset + done, window = at / CACHE_WINDOW;
        size_t from = static_cast<size_t>(at - window * CACHE_WINDOW);
        auto kept = windows_.find(window);
        if (kept != windows_.end()) {
            const std::vector<uint8_t>& bytes = kept->second;
            if (from >= bytes.size()) break;
            size_t n = std::min(count - done, bytes.size() - from);
            std::memcpy(out + done, bytes.data() + from, n);
            done += n;
            if (bytes.size() < CACHE_WINDOW) break;  // the end of what could be read
            continue;
        }
        uint64_t last = (offset + count - 1) / CACHE_WINDOW, end = window + 1;
        while (end <= last && windows_.find(end) == windows_.end()) ++end;
        uint64_t runEnd = std::min(end * CACHE_WINDOW, size_);
        size_t wanted = static_cast<size_t>(std::min<uint64_t>(count - done, runEnd - at));
        size_t got = ReadRun(window, runEnd, at, out + done, wanted);
        done += got;
        if (got < wanted) break;
    }
    return done;
}

// Reads the bytes from `window`'s start to `runEnd`, none of them kept,
// and gives the `count` asked for from `offset`; returns how many it gave.
size_t ByteCache::ReadRun(uint64_t window, uint64_t runEnd, uint64_t offset, uint8_t* out,
                          size_t count) {
    if (!keeping_) return source_.ReadAt(offset, out, count);
    uint64_t runStart = window * CACHE_WINDOW;
    std::vector<uint8_t> run(static_cast<size_t>(runEnd - runStart));
    run.resize(source_.ReadAt(runStart, run.data(), run.size()));
    size_t from = static_cast<size_t>(offset - runStart);
    size_t n = run.size() > from ? std::min(count, run.size() - from) : 0;
    std::memcpy(out, run.data() + from, n);
    for (size_t begin = 0; begin < run.size(); begin += CACHE_WINDOW) {
        size_t size = std::min(CACHE_WINDOW, run.size() - begin);
        Keep(window + begin / CACHE_WINDOW,
             std::vector<uint8_t>(run.begin() + begin, run.begin() + begin + size));
    }
    return n;
}

void ByteCache::Keep(uint64_t window, std::vector<uint8_t> bytes) {
    if (kept_.size() >= CACHE_KEPT_MAX) {
        windows_.erase(kept_.front());
        kept_.pop_front();
    }
    windows_[window] = std::move(bytes);
    kept_.push_back(window);
}

}  // namespace qvrc
