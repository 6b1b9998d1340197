// The scanner's files on Windows: opened for reading with every kind of
// sharing by their wide names (past MAX_PATH too), read at any offset, read
// errors remembered.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "read/byte_source.h"
#include "tools/common/long_path.h"

namespace qvrc {

// Why a call failed, for an error line: "no such file", "access denied,
// error 5", "error 1234".
inline std::string FileErrorReason(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "no such file";
    static const struct {
        DWORD error;
        const char* reason;
    } KNOWN[] = {
        {ERROR_ACCESS_DENIED, "access denied"},       {ERROR_SHARING_VIOLATION, "in use"},
        {ERROR_FILENAME_EXCED_RANGE, "path too long"}, {ERROR_INVALID_NAME, "bad file name"},
        {ERROR_NOT_READY, "drive not ready"},          {ERROR_BAD_NETPATH, "no such network path"},
        {ERROR_LOCK_VIOLATION, "locked"},
    };
    std::string code = "error " + std::to_string(error);
    for (const auto& known : KNOWN)
        if (known.error == error) return std::string(known.reason) + ", " + code;
    return code;
}

class FileSource : public ByteSource {
public:
    ~FileSource() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    // False with the problem, "cannot open (no such file)", when the file
    // cannot be opened for reading.
    bool Open(const std::wstring& path, std::string& problem) {
        std::wstring openable = OpenablePath(path);
        DWORD attributes = GetFileAttributesW(openable.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            problem = "cannot open (" + FileErrorReason(GetLastError()) + ")";
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            problem = "cannot open (a directory)";
            return false;
        }
        handle_ = CreateFileW(openable.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            problem = "cannot open (" + FileErrorReason(GetLastError()) + ")";
            return false;
        }
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size)) {
            problem = "cannot read (" + FileErrorReason(GetLastError()) + ")";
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
    // "cannot read (error 23)", after a failed read.
    std::string ReadProblem() const { return "cannot read (" + FileErrorReason(readError_) + ")"; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    std::atomic<DWORD> readError_{ERROR_SUCCESS};  // reads may run on several threads
};

}  // namespace qvrc
