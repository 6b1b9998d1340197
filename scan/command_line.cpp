/*
 * Assembles the scanner's command line front to back in one buffer. The path is widened first, so
 * a failed conversion leaves that buffer unwritten.
 */
#include "scan/command_line.h"

namespace {

wchar_t* Repeat(wchar_t* out, wchar_t c, int32_t count) {
    while (count-- > 0) *out++ = c;
    return out;
}

}  // namespace

void AppendQuotedArgument(wchar_t* destination, const wchar_t* argument) {
    wchar_t* out = destination + lstrlenW(destination);
    *out++ = L'"';
    const wchar_t* in = argument;
    for (;;) {
        int32_t backslashes = 0;
        while (*in == L'\\') {
            ++backslashes;
            ++in;
        }
        if (*in == L'\0') {
            // Keeps the closing quote a delimiter: a path ending in one backslash gets two here.
            out = Repeat(out, L'\\', 2 * backslashes);
            break;
        }
        if (*in == L'"') {
            // One backslash before a quote becomes 2 * 1 + 1 = 3; the quote itself is copied
            // below.
            out = Repeat(out, L'\\', 2 * backslashes + 1);
        } else {
            out = Repeat(out, L'\\', backslashes);
        }
        *out++ = *in++;
    }
    *out++ = L'"';
    *out = L'\0';
}

bool WidenFilePath(const FilePath& filePath, WideFilePath& widePath) {
    // Length -1 converts the NUL too, so an empty path gives 1 and succeeds.
    return MultiByteToWideChar(CP_ACP, 0, filePath, -1, widePath,
                               sizeof(widePath) / sizeof(widePath[0])) > 0;
}

bool BuildScannerCommand(CommandLine& commandLine, const ModuleFolder& folder,
                         const FilePath& filePath) {
    WideFilePath widePath;
    if (!WidenFilePath(filePath, widePath)) return false;
    // Copied, not appended: the caller's buffer may hold no NUL yet.
    lstrcpyW(commandLine, L"\"");
    lstrcatW(commandLine, folder);
    lstrcatW(commandLine, SCAN_SCANNER_PATH);
    lstrcatW(commandLine, L"\" ");
    AppendQuotedArgument(commandLine, widePath);
    lstrcatW(commandLine, SCAN_OPTION_ERRORS);
    lstrcatW(commandLine, SCAN_OPTION_ENTROPY);
    return true;
}
