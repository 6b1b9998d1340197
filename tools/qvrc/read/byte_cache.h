// The file's bytes as one scan reads them: each byte fetched from the file
// at most once. Where a pass over every byte will follow (the entropy's), a
// small file is read whole, in one read; otherwise it is read as a larger
// one is, in windows that the parsers ask for, which are kept while the
// parsers read (up to CACHE_KEPT_MAX of them; what comes after is read
// as it is asked for), so that what they read again, and what a pass reads
// after them, costs no second read. Nothing kept is let go before the
// cache ends, so what it shows (View) stays valid. Where every read is a
// round trip (a server, a network drive) the count of reads is what a scan
// costs. The memory comes from the thread's pool (buffer_pool.h) and goes
// back to it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "read/buffer_pool.h"
#include "read/byte_source.h"
#include "read/span_visitor.h"

namespace qvrc {

constexpr uint64_t WHOLE_READ_MAX = 4 << 20;  // files up to this size may be read in one
constexpr size_t CACHE_WINDOW = 64 * 1024;    // otherwise: in windows this large
constexpr size_t CACHE_KEPT_MAX = 256;        // windows kept at most (16 MiB)

class ByteCache : public ByteSource {
public:
    // `wholeAtOnce`: a small file is read whole at the first read, as every
    // byte of it will be read anyway.
    explicit ByteCache(ByteSource& source, bool wholeAtOnce = true)
        : source_(source), size_(source.Size()), whole_(wholeAtOnce && size_ <= WHOLE_READ_MAX) {}

    uint64_t Size() const override { return size_; }
    // Safe on several threads at once once KeepNoMore has been called.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    // What the whole read or a window holds, the window read first while
    // there is room to keep it; after KeepNoMore, only what is kept.
    ByteView View(uint64_t offset, size_t count) override;

    // From here on nothing more is kept: what was kept is still served, the
    // rest read straight into the caller's buffer (the entropy pass, which
    // reads each byte once anyway, on several threads).
    void KeepNoMore();
    // Reads and keeps what is not yet read of a file of up to
    // WHOLE_READ_MAX bytes, window by window, so that all of it can be
    // visited; each byte is still read once. Nothing for a larger file.
    void KeepRest();
    // Hands `visitor` every byte read so far and still kept, in order, in
    // spans of at most `piece` bytes: what a scan without a pass over the
    // whole file can search.
    void VisitKept(SpanVisitor& visitor, size_t piece);

private:
    void ReadWhole();
    const Buffer* Kept(uint64_t window) const;
    // The window, read and kept first while there is room; else only if kept.
    const Buffer* Window(uint64_t window);
    size_t FromWindows(uint64_t offset, uint8_t* out, size_t count);
    size_t UnkeptRun(uint64_t offset, size_t count) const;

    ByteSource& source_;
    uint64_t size_;
    bool whole_;  // read whole, not in windows
    bool keeping_ = true;
    std::mutex lock_;  // while keeping: ReadAt may be called from anywhere
    bool wholeRead_ = false;
    Buffer wholeBytes_;                   // what the one read gave
    std::map<uint64_t, Buffer> windows_;  // by window number
};

}  // namespace qvrc
