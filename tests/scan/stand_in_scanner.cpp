// Stands in for the scanner in the end-to-end tests: reports the command
// line it was given and its arguments as the C runtime splits them, one per
// CR LF line, in one write. It needs no shell library: that would bring in
// the window system, and with it the prefix's desktop, which the display
// tests start and stop beside it.
#include <windows.h>

#include <string>

namespace {

std::string Narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    std::string text = "cmdline:" + std::string(GetCommandLineA()) + "\r\n";
    text += "argc:" + std::to_string(count) + "\r\n";
    for (int i = 1; i < count; ++i)
        text += "arg" + std::to_string(i) + ":" + Narrow(arguments[i]) + "\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size(), &written, nullptr);
    return 0;
}
