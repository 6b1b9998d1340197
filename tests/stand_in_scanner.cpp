// Stands in for the scanner in the end-to-end tests: reports the command
// line it was given and its arguments as the platform splits them, one per
// CR LF line, in one write.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string Narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string text = "cmdline:" + std::string(GetCommandLineA()) + "\r\n";
    text += "argc:" + std::to_string(count) + "\r\n";
    for (int i = 1; i < count; ++i)
        text += "arg" + std::to_string(i) + ":" + Narrow(arguments[i]) + "\r\n";
    LocalFree(arguments);
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size(), &written, nullptr);
    return 0;
}
