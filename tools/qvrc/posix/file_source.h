// The scanner's files on POSIX systems: opened for reading without waiting
// on a pipe or a device, read at any offset, read errors remembered.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "read/byte_source.h"

namespace qvrc {

// Why a call failed, for an error line, in words: "no such file", "access
// denied"; any other by its number ("error 122": strerror is not safe on the
// scanning threads).
inline std::string FileErrorReason(int error) {
    static const struct {
        int error;
        const char* reason;
    } KNOWN[] = {
        {ENOENT, "no such file"},           {ENOTDIR, "no such file"},
        {EACCES, "access denied"},          {EPERM, "access denied"},
        {ENAMETOOLONG, "path too long"},    {ELOOP, "too many links"},
        {EIO, "the device could not read"}, {EISDIR, "a directory"},
        {ENOMEM, "not enough memory"},      {EMFILE, "too many open files"},
        {ENFILE, "too many open files"},    {ENXIO, "no such device"},
        {ENODEV, "no such device"},         {ESTALE, "the network file is gone"},
    };
    for (const auto& known : KNOWN)
        if (known.error == error) return known.reason;
    return "error " + std::to_string(error);
}

class FileSource : public ByteSource {
public:
    ~FileSource() override {
        if (descriptor_ >= 0) close(descriptor_);
    }

    // False with the problem, "cannot open (no such file)", when the file
    // cannot be opened for reading. Regular files and block devices (disk
    // images) only: a pipe or a terminal could hold the scan for ever.
    bool Open(const std::string& path, std::string& problem) {
        descriptor_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat status;
        if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) {
            problem = "cannot open (" + FileErrorReason(errno) + ")";
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            problem = "cannot open (a directory)";
            return false;
        }
        if (S_ISREG(status.st_mode)) {
            size_ = static_cast<uint64_t>(status.st_size);
        } else if (S_ISBLK(status.st_mode)) {
            off_t end = lseek(descriptor_, 0, SEEK_END);
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        } else {
            problem = "cannot open (not a file)";
            return false;
        }
        return true;
    }

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            ssize_t got = pread(descriptor_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // Shrunk since it was opened, or failed.
                if (offset + done < size_) readError_ = got < 0 ? errno : EIO;
                break;
            }
            done += static_cast<size_t>(got);
        }
        return done;
    }

    bool Failed() const { return readError_ != 0; }
    // "cannot read (input/output error, error 5)", after a failed read.
    std::string ReadProblem() const { return "cannot read (" + FileErrorReason(readError_) + ")"; }

private:
    int descriptor_ = -1;
    uint64_t size_ = 0;
    std::atomic<int> readError_{0};  // reads may run on several threads
};

}  // namespace qvrc
