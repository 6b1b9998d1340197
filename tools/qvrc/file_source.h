// The scanner's files on Windows: opened for reading with every kind of
// sharing, read at any offset, read errors remembered.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "byte_source.h"

namespace qvrc {

// Open has to succeed before ReadAt is used. Reads pass their own offset and share no seek
// position, so several threads can use one object. The atomic member rules out copying, so two
// objects never close the same handle.
class FileSource : public ByteSource {
public:
    ~FileSource() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    // False with the reason when the file cannot be opened for reading.
    bool Open(const std::string& path, std::string& problem) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // Fetched at once, before another call can replace the thread's last error.
            DWORD error = GetLastError();
            bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            problem = "cannot open " + path + (missing ? ": no such file" : Code(error));
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            problem = path + " is a directory";
            return false;
        }
        handle_ = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        LARGE_INTEGER size;
        // If only the size query fails, the handle stays open until the destructor closes it.
        if (handle_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle_, &size)) {
            problem = "cannot read " + path + Code(GetLastError());
            return false;
        }
        // The size at opening; sharing lets others change the file afterwards.
        size_ = static_cast<uint64_t>(size.QuadPart);
        return true;
    }

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            OVERLAPPED at = {};
            uint64_t position = offset + done;
            // The 64-bit position is split into halves: 0x100000010 becomes Offset 0x10 and
            // OffsetHigh 1.
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            DWORD got = 0;
            if (!ReadFile(handle_, static_cast<char*>(buffer) + done,
                          static_cast<DWORD>(count - done), &got, &at) ||
                got == 0) {
                // Stopping at or past the size is the normal end. With 100 bytes, ReadAt(90,
                // buffer, 20) returns 10 and sets nothing; stopping earlier, even because the file
                // shrank, counts as a failure.
                if (position < size_) failed_ = true;
                break;
            }
            done += got;
        }
        return done;
    }

    bool Failed() const { return failed_; }

private:
    static std::string Code(DWORD error) { return " (error " + std::to_string(error) + ")"; }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    std::atomic<bool> failed_{false};  // reads may run on several threads
};

}  // namespace qvrc
