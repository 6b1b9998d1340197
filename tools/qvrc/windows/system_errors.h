// The system's errors in words, for the error line: a person acts on
// "in use by another program", not on "error 32".
#pragma once

#include <windows.h>

#include <string>

namespace qvrc {

// What Wine answers on opening a socket; not in every SDK's headers.
constexpr DWORD NO_SUCH_DEVICE = 433;

// Short words of our own for the errors a scan of a file can meet; any
// other error in the system's own words (in its language and code page),
// with its number for a report.
inline std::string SystemErrorText(DWORD error) {
    // Not in every SDK's headers.
    constexpr DWORD VIRUS_INFECTED = 225, VIRUS_DELETED = 226;
    static const struct {
        DWORD error;
        const char* words;
    } KNOWN[] = {
        {ERROR_FILE_NOT_FOUND, "no such file"},
        {ERROR_PATH_NOT_FOUND, "no such file"},
        {ERROR_ACCESS_DENIED, "access denied"},
        {ERROR_INVALID_HANDLE, "a console or a device, not a file"},
        {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
        {ERROR_OUTOFMEMORY, "not enough memory"},
        {ERROR_INVALID_DRIVE, "no such drive"},
        {ERROR_NOT_READY, "drive not ready (no disc or medium in it?)"},
        {ERROR_CRC, "data error on the disk (damaged sector?)"},
        {ERROR_SECTOR_NOT_FOUND, "data error on the disk (sector not found)"},
        {ERROR_READ_FAULT, "the device could not read"},
        {ERROR_GEN_FAILURE, "the device does not work"},
        {ERROR_SHARING_VIOLATION, "in use by another program"},
        {ERROR_LOCK_VIOLATION, "part of it is locked by another program"},
        {ERROR_HANDLE_EOF, "the file grew shorter while it was read"},
        {ERROR_BAD_NETPATH, "no such network path"},
        {ERROR_NETNAME_DELETED, "the network connection was lost"},
        {ERROR_NETWORK_ACCESS_DENIED, "network access denied"},
        {ERROR_BAD_NET_NAME, "no such network share"},
        {ERROR_BAD_DEV_TYPE, "a device, not a file"},
        {ERROR_INVALID_PARAMETER, "cannot be read as a file (invalid parameter)"},
        {ERROR_INVALID_FUNCTION, "a device, not a file"},
        {ERROR_INVALID_NAME, "bad file name"},
        {ERROR_BAD_PATHNAME, "bad file name"},
        {ERROR_DIRECTORY, "bad folder name"},
        {ERROR_FILENAME_EXCED_RANGE, "path too long"},
        {VIRUS_INFECTED, "blocked by the antivirus program (it reports a virus)"},
        {VIRUS_DELETED, "removed by the antivirus program (it reports a virus)"},
        {ERROR_NO_MEDIA_IN_DRIVE, "no disc or medium in the drive"},
        {ERROR_IO_DEVICE, "the device could not read"},
        {ERROR_DEVICE_NOT_CONNECTED, "the device is not connected"},
        {ERROR_UNRECOGNIZED_VOLUME, "the drive holds no file system that Windows knows"},
        {ERROR_FILE_CORRUPT, "the file is damaged on the disk"},
        {ERROR_DISK_CORRUPT, "the disk is damaged"},
        {ERROR_CANT_ACCESS_FILE, "a link that cannot be followed"},
        {ERROR_CANT_RESOLVE_FILENAME, "a link that cannot be followed"},
        {ERROR_NO_SYSTEM_RESOURCES, "not enough system resources"},
        {NO_SUCH_DEVICE, "a socket or a missing device, not a file"},  // no words of Wine's
    };
    for (const auto& known : KNOWN)
        if (known.error == error) return known.words;
    std::string number = "error " + std::to_string(error);
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words(text ? text : "", text ? length : 0);
    LocalFree(text);
    while (!words.empty() && (words.back() == ' ' || words.back() == '.')) words.pop_back();
    return words.empty() ? number : words + ", " + number;
}

}  // namespace qvrc
