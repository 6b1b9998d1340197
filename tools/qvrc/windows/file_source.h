// The scanner's files on Windows: opened for reading with every kind of
// sharing by their wide names (past MAX_PATH too), read at any offset, read
// errors remembered.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "read/byte_source.h"
#include "tools/common/long_path.h"
#include "windows/system_errors.h"

namespace qvrc {

class FileSource : public ByteSource {
public:
    ~FileSource() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    // False with the problem, "cannot open (no such file)", when the file
    // cannot be opened for reading or is not a file: a directory, a device
    // or a pipe (which could hold the scan for ever) is not read.
    bool Open(const std::wstring& path, std::string& problem) {
        std::wstring openable = OpenablePath(path);
        DWORD attributes = GetFileAttributesW(openable.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem = "cannot open (a directory)";
            return false;
        }
        // Devices and FIFOs may have no attributes to give: their handle
        // tells what they are.
        handle_ = CreateFileW(openable.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            problem = "cannot open (" + SystemErrorText(GetLastError()) + ")";
            return false;
        }
        if (const char* kind = NotAFile(GetFileType(handle_))) {
            problem = std::string("cannot open (") + kind + ", not a file)";
            return false;
        }
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size)) {
            problem = "cannot read (" + SystemErrorText(GetLastError()) + ")";
            return false;
        }
        size_ = static_cast<uint64_t>(size.QuadPart);
        return true;
    }

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        size_t done = 0;
        while (done < count) {
            OVERLAPPED at = {};
            uint64_t position = offset + done;
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            DWORD got = 0;
            bool read = ReadFile(handle_, static_cast<char*>(buffer) + done,
                                 static_cast<DWORD>(count - done), &got, &at);
            if (!read || got == 0) {
                DWORD error = read ? ERROR_HANDLE_EOF : GetLastError();  // shrunk, or failed
                if (position < size_) readError_ = error ? error : ERROR_READ_FAULT;
                break;
            }
            done += got;
        }
        return done;
    }

    bool Failed() const { return readError_ != ERROR_SUCCESS; }
    // "cannot read (data error on the disk ...)", after a failed read.
    std::string ReadProblem() const { return "cannot read (" + SystemErrorText(readError_) + ")"; }

private:
    // What a handle of another type than a disk file is, or null for a file.
    static const char* NotAFile(DWORD type) {
        if (type == FILE_TYPE_DISK) return nullptr;
        return type == FILE_TYPE_PIPE ? "a pipe or FIFO" : "a device";
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    std::atomic<DWORD> readError_{ERROR_SUCCESS};  // reads may run on several threads
};

}  // namespace qvrc
