// The scanner's files on Windows: opened for reading with every kind of
// sharing by their wide names (past MAX_PATH too), read at any offset, read
// errors remembered. A file that states a size of 0 but holds bytes (a
// /proc file under Wine) is read whole.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/not_a_file.h"
#include "read/byte_source.h"
#include "read/unstated_size.h"
#include "tools/common/long_path.h"
#include "windows/system_errors.h"

namespace qvrc {

// Whether the folder lists `path` although nothing can be found behind it:
// a link to nothing. Under Wine such a name is left out of the listing,
// which then ends empty rather than finding no such name.
inline bool ListedButMissing(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(path.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        return true;
    }
    return GetLastError() == ERROR_NO_MORE_FILES;
}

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
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Refuse(problem, std::string("cannot open (") + A_DIRECTORY + ")");
        // Devices and FIFOs may have no attributes to give: their handle
        // tells what they are.
        handle_ = CreateFileW(openable.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            notAFile_ = error == NO_SUCH_DEVICE;
            bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            std::string why =
                missing && ListedButMissing(openable) ? A_LINK_TO_NOTHING : SystemErrorText(error);
            return Refuse(problem, "cannot open (" + why + ")");
        }
        if (const char* kind = NotAFile(GetFileType(handle_))) {
            notAFile_ = true;
            return Refuse(problem, std::string("cannot open (") + kind + ")");
        }
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_, &size))
            return Refuse(problem, "cannot read (" + SystemErrorText(GetLastError()) + ")");
        size_ = static_cast<uint64_t>(size.QuadPart);
        if (size_ > 0) return true;
        // A disk handle of no size and no attributes is a device (a block
        // device under Wine), whose size no call here tells.
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            notAFile_ = true;
            return Refuse(problem, std::string("cannot open (") + A_DEVICE + ")");
        }
        return ReadUnstatedSize(problem);
    }

    // Whether what Open refused is no file at all: a pipe, a socket, a device.
    bool NotAFile() const { return notAFile_; }

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (held_) return MemorySource(*held_).ReadAt(offset, buffer, count);
        size_t done = 0;
        while (done < count) {
            uint64_t position = offset + done;
            DWORD got = ReadOnce(position, static_cast<char*>(buffer) + done, count - done);
            if (got == 0) {
                if (position < size_ && !Failed()) readError_ = ERROR_HANDLE_EOF;  // shrunk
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
    static bool Refuse(std::string& problem, const std::string& why) {
        problem = why;
        return false;
    }

    // What a handle of another type than a disk file is, or null for a file.
    static const char* NotAFile(DWORD type) {
        if (type == FILE_TYPE_DISK) return nullptr;
        return type == FILE_TYPE_PIPE ? A_PIPE : A_DEVICE;
    }

    // One read at `offset`: what it gave, 0 at the end or on a failure,
    // which is remembered.
    DWORD ReadOnce(uint64_t offset, void* buffer, size_t count) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, &at)) return got;
        DWORD error = GetLastError();
        if (error != ERROR_HANDLE_EOF) readError_ = error ? error : ERROR_READ_FAULT;
        return 0;
    }

    bool ReadUnstatedSize(std::string& problem) {
        auto bytes = std::make_unique<std::vector<uint8_t>>();
        bool whole = ReadToEnd(
            [&](uint64_t at, void* buffer, size_t count) { return ReadOnce(at, buffer, count); },
            *bytes);
        if (Failed()) return Refuse(problem, ReadProblem());
        if (!whole) return Refuse(problem, UNSTATED_SIZE_TOO_LARGE);
        size_ = bytes->size();
        if (size_ > 0) held_ = std::move(bytes);
        return true;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    bool notAFile_ = false;
    std::unique_ptr<std::vector<uint8_t>> held_;   // a file of unstated size, read whole
    std::atomic<DWORD> readError_{ERROR_SUCCESS};  // reads may run on several threads
};

}  // namespace qvrc
