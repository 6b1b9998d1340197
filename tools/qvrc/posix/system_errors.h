// The system's errors in words, for the error lines: a person acts on
// "access denied", not on "error 13".
#pragma once

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace qvrc {

namespace system_errors {

// GNU's strerror_r gives its text; the XSI one writes it into the buffer.
inline const char* Described(const char* text, const char*) { return text; }
inline const char* Described(int failed, const char* buffer) { return failed ? "" : buffer; }

}  // namespace system_errors

// Short words of our own for the errors a scan can meet; any other in the
// system's words (strerror_r: strerror is not safe on the scanning
// threads), with its number for a report.
inline std::string FileErrorReason(int error) {
    static const struct {
        int error;
        const char* reason;
    } KNOWN[] = {
        {ENOENT, "no such file"},
        {ENOTDIR, "no such file"},
        {EACCES, "access denied"},
        {EPERM, "access denied"},
        {ENAMETOOLONG, "path too long"},
        {ELOOP, "too many links"},
        {EIO, "the device could not read"},
        {EISDIR, "a directory"},
        {ENOMEM, "not enough memory"},
        {EMFILE, "too many open files"},
        {ENFILE, "too many open files"},
        {ENXIO, "no such device"},
        {ENODEV, "no such device"},
        {ESTALE, "the network file is gone"},
        {EAGAIN, "no data to read yet"},
#ifdef ENOMEDIUM
        {ENOMEDIUM, "no disc or medium in the drive"},
#endif
    };
    for (const auto& known : KNOWN)
        if (known.error == error) return known.reason;
    char buffer[256] = "";
    std::string words = system_errors::Described(strerror_r(error, buffer, sizeof buffer), buffer);
    if (!words.empty())
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    std::string number = "error " + std::to_string(error);
    return words.empty() ? number : words + ", " + number;
}

}  // namespace qvrc
