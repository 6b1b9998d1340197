/*
 * Serves reads and views of a source from memory, in one of two ways fixed at construction: one
 * read of the whole, or 64 KiB windows held in a map. ReadAt and View go through ReadWhole or
 * Window, which fetch what is absent and keep it while there is room. As long as keeping_ is set
 * they work under lock_; once KeepNoMore has cleared it, the kept bytes no longer change and are
 * read without the lock.
 */
#include "read/byte_cache.h"

#include <algorithm>
#include <cstring>

namespace qvrc {

void ByteCache::ReadWhole() {
    if (wholeRead_) return;
    wholeRead_ = true;
    wholeBytes_ = Buffer(static_cast<size_t>(size_));
    wholeBytes_.shrink(source_.ReadAt(0, wholeBytes_.data(), wholeBytes_.size()));
}

void ByteCache::KeepNoMore() {
    std::lock_guard<std::mutex> guard(lock_);
    // Must come before keeping_ is cleared, since a later ReadAt calls ReadWhole without the lock.
    if (whole_) ReadWhole();
    keeping_ = false;
}

void ByteCache::KeepRest() {
    std::lock_guard<std::mutex> guard(lock_);
    if (wholeRead_ || size_ > WHOLE_READ_MAX) return;
    // A file of 4 MiB makes 64 windows, fewer than CACHE_KEPT_MAX, so all of them find room.
    for (uint64_t window = 0; window * CACHE_WINDOW < size_; ++window) Window(window);
}

void ByteCache::VisitKept(SpanVisitor& visitor, size_t piece) {
    // The lock is held during the visits, so a visitor must not call a method of this cache that
    // locks.
    std::lock_guard<std::mutex> guard(lock_);
    if (wholeRead_) {
        for (size_t at = 0; at < wholeBytes_.size(); at += piece)
            visitor.Visit(at, wholeBytes_.data() + at, std::min(piece, wholeBytes_.size() - at));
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
    if (whole_) {
        ReadWhole();
        // The one read may have given fewer bytes than size_.
        if (offset >= wholeBytes_.size()) return 0;
        size_t n = std::min<size_t>(count, wholeBytes_.size() - static_cast<size_t>(offset));
        std::memcpy(buffer, wholeBytes_.data() + offset, n);
        return n;
    }
    return FromWindows(offset, static_cast<uint8_t*>(buffer), count);
}

ByteView ByteCache::View(uint64_t offset, size_t count) {
    // Subtracting avoids the overflow that offset + count could have.
    if (offset >= size_ || count > size_ - offset) return {};
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    if (keeping_) guard.lock();
    const Buffer* held = nullptr;
    uint64_t start = 0;
    if (whole_) {
        if (keeping_) ReadWhole();
        if (wholeRead_) held = &wholeBytes_;
    } else {
        uint64_t window = offset / CACHE_WINDOW;
        // Two windows do not lie together in memory: 10 bytes from 65530 end in window 1, so there
        // is no view of them.
        if (count > 0 && (offset + count - 1) / CACHE_WINDOW != window) return {};
        held = Window(window);
        start = window * CACHE_WINDOW;
    }
    if (!held || offset - start + count > held->size()) return {};
    size_t from = static_cast<size_t>(offset - start);
    // The view runs to the end of what is held, so it may be longer than count.
    return {held->data() + from, held->size() - from};
}

const Buffer* ByteCache::Kept(uint64_t window) const {
    auto kept = windows_.find(window);
    return kept == windows_.end() ? nullptr : &kept->second;
}

const Buffer* ByteCache::Window(uint64_t window) {
    if (const Buffer* kept = Kept(window)) return kept;
    if (!keeping_ || windows_.size() >= CACHE_KEPT_MAX) return nullptr;
    uint64_t start = window * CACHE_WINDOW;
    Buffer bytes(static_cast<size_t>(std::min<uint64_t>(CACHE_WINDOW, size_ - start)));
    bytes.shrink(source_.ReadAt(start, bytes.data(), bytes.size()));
    // Adding to a map does not move its elements, so pointers given out earlier stay valid.
    return &(windows_[window] = std::move(bytes));
}

// Kept windows are copied; while there is room, a window not kept is read
// and kept first; else the bytes up to the next kept window are read
// straight into `out`, with one call. A short read ends the copy there.
size_t ByteCache::FromWindows(uint64_t offset, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        uint64_t at = offset + done, window = at / CACHE_WINDOW;
        const Buffer* bytes = Window(window);
        if (!bytes) {
            size_t wanted = UnkeptRun(at, count - done);
            size_t got = source_.ReadAt(at, out + done, wanted);
            done += got;
            if (got < wanted) break;
            continue;
        }
        size_t from = static_cast<size_t>(at - window * CACHE_WINDOW);
        // Past the end of a short window, where the subtraction below would wrap.
        if (from >= bytes->size()) break;
        size_t n = std::min(count - done, bytes->size() - from);
        std::memcpy(out + done, bytes->data() + from, n);
        done += n;
        if (bytes->size() < CACHE_WINDOW) break;  // the end of what could be read
    }
    return done;
}

// The bytes to read with one call from `offset` where nothing more is
// kept: up to the next kept window, at most `count`.
size_t ByteCache::UnkeptRun(uint64_t offset, size_t count) const {
    // Needs a count of at least 1. With window 3 kept, 200000 bytes from 70000 stop at 196608, a
    // run of 126608.
    uint64_t last = (offset + count - 1) / CACHE_WINDOW, end = offset / CACHE_WINDOW + 1;
    while (end <= last && !Kept(end)) ++end;
    return static_cast<size_t>(std::min(end * CACHE_WINDOW, offset + count) - offset);
}

}  // namespace qvrc
