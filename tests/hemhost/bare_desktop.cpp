// Runs the windowed host in a desktop of its own that has no size: Wine then
// draws each window as a window of the X display itself, as on a display
// with no window manager, not inside one desktop window. Standard input
// ending closes the host's windows; exits with the host's exit code.
//
//   bare_desktop.exe HOST MODULE FILE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr char DESKTOP[] = "qvr-bare-display";
constexpr DWORD CLOSE_LIMIT_MS = 15000;
constexpr int NO_HOST = 90;  // exit code when the host could not be started

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A desktop whose size the prefix's registry names is a virtual one.
void ForgetDesktopSize() {
    HKEY sizes;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, KEY_SET_VALUE,
                      &sizes) == ERROR_SUCCESS) {
        RegDeleteValueA(sizes, DESKTOP);
        RegCloseKey(sizes);
    }
}

void WaitForEndOfInput() {
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
}

// Closes the window and waits, within a limit, until it is gone.
void CloseWindowOf(const char* className, const char* title) {
    HWND window = FindWindowA(className, title);
    if (!window) return;
    PostMessageA(window, WM_CLOSE, 0, 0);
    for (DWORD start = GetTickCount(); IsWindow(window) && GetTickCount() - start < CLOSE_LIMIT_MS;)
        Sleep(20);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_desktop.exe HOST MODULE FILE\n");
        return 2;
    }
    ForgetDesktopSize();
    HDESK desktop = CreateDesktopA(DESKTOP, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    // Asking for the desktop's window starts its process from here, with
    // this program's display and standard handles.
    if (!desktop || !SetThreadDesktop(desktop)) return NO_HOST;
    GetDesktopWindow();
    std::string command = Quote(argv[1]) + " --window " + Quote(argv[2]) + " " + Quote(argv[3]);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string name = DESKTOP;
    startup.lpDesktop = name.data();
    PROCESS_INFORMATION host = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &host))
        return NO_HOST;
    WaitForEndOfInput();
    CloseWindowOf(nullptr, "Result");
    CloseWindowOf("HemhostMain", nullptr);
    DWORD code = NO_HOST;
    if (WaitForSingleObject(host.hProcess, CLOSE_LIMIT_MS) != WAIT_OBJECT_0)
        TerminateProcess(host.hProcess, NO_HOST);
    WaitForSingleObject(host.hProcess, CLOSE_LIMIT_MS);
    GetExitCodeProcess(host.hProcess, &code);
    CloseHandle(host.hThread);
    CloseHandle(host.hProcess);
    CloseDesktop(desktop);
    return static_cast<int>(code);
}
