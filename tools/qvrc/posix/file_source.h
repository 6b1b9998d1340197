// The scanner's files on POSIX systems: told by what the path is before
// anything is opened (a FIFO is never opened, a device or a socket never
// read), read at any offset, read errors remembered. A regular file that
// states a size of 0 but holds bytes (/proc/cpuinfo) is read whole.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/not_a_file.h"
#include "posix/system_errors.h"
#include "read/byte_source.h"
#include "read/unstated_size.h"

namespace qvrc {

namespace file_source {

// What `status` (of the path followed) shows is no file to read, or null
// for a regular file or a block device (a disk, read as its image).
inline const char* NotReadable(const struct stat& status) {
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return nullptr;
    if (S_ISDIR(status.st_mode)) return A_DIRECTORY;
    if (S_ISFIFO(status.st_mode)) return A_PIPE;
    if (S_ISSOCK(status.st_mode)) return A_SOCKET;
    return A_DEVICE;
}

// Why `path` cannot be followed, `error` being what stat said: a link to
// nothing is named as one.
inline std::string Unfollowed(const std::string& path, int error) {
    struct stat link;
    if (error == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return A_LINK_TO_NOTHING;
    return FileErrorReason(error);
}

}  // namespace file_source

class FileSource : public ByteSource {
public:
    ~FileSource() override {
        if (descriptor_ >= 0) close(descriptor_);
    }

    // False with the problem, "cannot open (no such file)", when the path
    // is no file to read or cannot be opened for reading.
    bool Open(const std::string& path, std::string& problem) {
        struct stat status;
        if (stat(path.c_str(), &status) != 0)
            return Refuse(problem, "cannot open (" + file_source::Unfollowed(path, errno) + ")");
        if (const char* kind = file_source::NotReadable(status)) {
            notAFile_ = !S_ISDIR(status.st_mode);
            return Refuse(problem, std::string("cannot open (") + kind + ")");
        }
        descriptor_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor_ < 0 || fstat(descriptor_, &status) != 0)
            return Refuse(problem, "cannot open (" + FileErrorReason(errno) + ")");
        if (const char* kind = file_source::NotReadable(status)) {  // replaced meanwhile
            notAFile_ = !S_ISDIR(status.st_mode);
            return Refuse(problem, std::string("cannot open (") + kind + ")");
        }
        if (S_ISBLK(status.st_mode)) return OpenDevice(problem);
        size_ = static_cast<uint64_t>(status.st_size);
        return size_ > 0 || ReadUnstatedSize(problem);
    }

    // Whether what Open refused is no file at all: a FIFO, a socket, a device.
    bool NotAFile() const { return notAFile_; }

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (held_) return MemorySource(*held_).ReadAt(offset, buffer, count);
        size_t done = 0;
        while (done < count) {
            ssize_t got = ReadOnce(offset + done, static_cast<char*>(buffer) + done, count - done);
            if (got <= 0) {
                if (got == 0 && offset + done < size_) readError_ = EIO;  // shrunk since opened
                break;
            }
            done += static_cast<size_t>(got);
        }
        return done;
    }

    bool Failed() const { return readError_ != 0; }
    // "cannot read (the device could not read)", after a failed read.
    std::string ReadProblem() const { return "cannot read (" + FileErrorReason(readError_) + ")"; }

private:
    static bool Refuse(std::string& problem, const std::string& why) {
        problem = why;
        return false;
    }

    // One read at `offset`: what it gave, 0 at the end, -1 on a failure,
    // which is remembered.
    ssize_t ReadOnce(uint64_t offset, void* buffer, size_t count) {
        for (;;) {
            ssize_t got = pread(descriptor_, buffer, count, static_cast<off_t>(offset));
            if (got >= 0 || errno != EINTR) {
                if (got < 0) readError_ = errno;
                return got;
            }
        }
    }

    // A disk's size is where its end lies.
    bool OpenDevice(std::string& problem) {
        off_t end = lseek(descriptor_, 0, SEEK_END);
        if (end > 0) {
            size_ = static_cast<uint64_t>(end);
            return true;
        }
        return Refuse(problem, "cannot scan (a device that holds no data)");
    }

    bool ReadUnstatedSize(std::string& problem) {
        auto bytes = std::make_unique<std::vector<uint8_t>>();
        bool whole = ReadToEnd(
            [&](uint64_t at, void* buffer, size_t count) {
                ssize_t got = ReadOnce(at, buffer, count);
                return got > 0 ? static_cast<size_t>(got) : size_t(0);
            },
            *bytes);
        if (Failed()) return Refuse(problem, ReadProblem());
        if (!whole) return Refuse(problem, UNSTATED_SIZE_TOO_LARGE);
        size_ = bytes->size();
        if (size_ > 0) held_ = std::move(bytes);
        return true;
    }

    int descriptor_ = -1;
    uint64_t size_ = 0;
    bool notAFile_ = false;
    std::unique_ptr<std::vector<uint8_t>> held_;  // a file of unstated size, read whole
    std::atomic<int> readError_{0};               // reads may run on several threads
};

}  // namespace qvrc
