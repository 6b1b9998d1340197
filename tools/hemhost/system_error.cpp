#include "system_error.h"

namespace {

struct Words {
    DWORD error;
    const char* words;
};

// Several codes share the same words on purpose of the lookup, which compares codes only and takes
// the first match.
const Words OUR_WORDS[] = {
    {ERROR_FILE_NOT_FOUND, "no such file"},
    {ERROR_PATH_NOT_FOUND, "no such file"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_SHARING_VIOLATION, "access denied (in use by another program)"},
    {ERROR_LOCK_VIOLATION, "access denied (in use by another program)"},
    {ERROR_INVALID_NAME, "not a valid file name"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_MOD_NOT_FOUND, "a library it needs is missing"},
    {ERROR_PROC_NOT_FOUND, "a function it needs is missing from a library"},
    {ERROR_BAD_EXE_FORMAT, "not a 32-bit Windows library"},
    {ERROR_DLL_INIT_FAILED, "its start-up code failed"},
    {ERROR_NOT_READY, "the device is not ready"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
};

// The system's message, its line end and final full stop cut off.
std::string SystemWords(DWORD error) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.'))
        words.pop_back();
    return words;
}

}  // namespace

std::string ErrorWords(DWORD error) {
    for (const Words& entry : OUR_WORDS)
        if (entry.error == error) return entry.words;
    std::string words = SystemWords(error);
    return words.empty() ? "an error the system has no words for" : words;
}

std::string Printable(const std::wstring& text, bool* inexact) {
    BOOL lossy = FALSE;
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                   inexact ? &lossy : nullptr);
    if (inexact) *inexact = size <= 0 || lossy;
    // The size includes the NUL, so 1 means an empty text and 0 a failure; both return an empty
    // string, and only inexact tells them apart.
    if (size <= 1) return std::string();
    std::string narrow(size - 1, '\0');
    // For "abc" the size is 4 and the string holds 3; the fourth byte, a NUL, lands on the
    // string's own terminator.
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}
