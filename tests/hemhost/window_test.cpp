// The windowed host as its user sees it: real windows under a virtual X
// display, found and read back through their own messages from this
// program, never from the host's memory. The host runs in a desktop of its
// own, which Wine draws whole, frames included.
#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "held_scanner.h"
#include "module_folder.h"
#include "png_file.h"
#include "run_program.h"

namespace {

constexpr DWORD WAIT_LIMIT_MS = 15000;  // for any one window to come or go
constexpr DWORD MESSAGE_LIMIT_MS = 5000;

// Polls `done` until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& done, DWORD limitMs = WAIT_LIMIT_MS) {
    for (DWORD start = GetTickCount(); !done(); Sleep(20))
        if (GetTickCount() - start > limitMs) return false;
    return true;
}

// A window once it is shown: the host fills its windows before it shows them.
HWND WaitForWindow(const char* className, const char* title) {
    HWND window = nullptr;
    WaitUntil([&] {
        window = FindWindowA(className, title);
        return window && IsWindowVisible(window);
    });
    return window;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the tests' texts are ASCII
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, MESSAGE_LIMIT_MS,
                             &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

// The text that the window system keeps for a window: it reads no message,
// so it answers while the host's thread is held by the module.
std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The entries of a list box, in order, through LB_GETCOUNT and LB_GETTEXT.
// Asked in UTF-16, the list box's own form, with room to spare: Wine copies
// the answer across processes in that form.
std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    LRESULT count = Ask(list, LB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT claimed = Ask(list, LB_GETTEXTLEN, i);
        std::vector<wchar_t> entry(std::max<LRESULT>(claimed, 0) * 2 + 16, L'\0');
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data()),
                                 SMTO_ABORTIFHUNG, MESSAGE_LIMIT_MS, &copied))
            copied = 0;
        size_t length = std::min<size_t>(copied, entry.size());
        entries.push_back(Narrow(std::wstring(entry.data(), length)));
    }
    return entries;
}

// The first child window whose text is `text`, or null.
HWND ChildWithText(HWND parent, const std::string& text) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TextOf(child) == text) return child;
    return nullptr;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (auto* bytes = static_cast<const char*>(GlobalLock(data))) text = bytes;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void PressControlC() {
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, 'C', 'C', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
};

// What the screen shows inside `area`.
Picture Capture(const RECT& area) {
    Picture picture;
    picture.width = area.right - area.left, picture.height = area.bottom - area.top;
    BITMAPINFO format = {};
    format.bmiHeader = {
        sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (bits &&
        BitBlt(memory, 0, 0, picture.width, picture.height, screen, area.left, area.top, SRCCOPY)) {
        for (int i = 0; i < picture.width * picture.height; ++i) {
            const uint8_t* pixel = static_cast<const uint8_t*>(bits) + i * 4;  // B, G, R, unused
            picture.rgb.insert(picture.rgb.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

bool OneColour(const Picture& picture) {
    for (size_t i = 3; i < picture.rgb.size(); ++i)
        if (picture.rgb[i] != picture.rgb[i % 3]) return false;
    return true;
}

// The window, frame included, as a PNG file, once the host has put its
// contents on the screen: the host draws, then hands the picture to the X
// display on its own time.
bool Screenshot(HWND window, HWND contents, const std::string& path) {
    RECT area, inner;
    if (!GetWindowRect(window, &area) || !GetClientRect(contents, &inner)) return false;
    MapWindowPoints(contents, nullptr, reinterpret_cast<POINT*>(&inner), 2);
    WaitUntil([&] { return !OneColour(Capture(inner)); });
    Picture picture = Capture(area);
    return !picture.rgb.empty() && png::Write(path, picture.width, picture.height, picture.rgb);
}

// An inheritable log file that lets others rewrite and delete it, should a
// process that inherited it outlive the host.
HANDLE SharedLog(const std::string& path) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The host in a desktop of this test's own; ended if it outlives the test.
class WindowHost {
public:
    WindowHost() {
        // A desktop with a size of its own is a virtual one: Wine draws it
        // whole in one X window and waits on no window manager. The size
        // stays in the prefix's registry under the test's desktop name.
        HKEY sizes;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &sizes, nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(sizes, DESKTOP, 0, REG_SZ, reinterpret_cast<const BYTE*>(DESKTOP_SIZE),
                           sizeof DESKTOP_SIZE);
            RegCloseKey(sizes);
        }
        desktop_ = CreateDesktopA(DESKTOP, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        // Asking for the desktop's window starts its process from here, so
        // that it inherits this program's standard handles, not a host's logs.
        if (desktop_ && SetThreadDesktop(desktop_)) GetDesktopWindow();
    }
    ~WindowHost() {
        if (process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 0xDEAD);
            WaitForSingleObject(process_.hProcess, WAIT_LIMIT_MS);
        }
        for (HANDLE handle : {process_.hThread, process_.hProcess, out_, err_})
            if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        DeleteFileA(Log(".out").c_str());
        DeleteFileA(Log(".err").c_str());
        if (desktop_) CloseDesktop(desktop_);
    }
    // Standard output and standard error go to the files Log(".out") and
    // Log(".err"), which outlast the host until this object ends.
    bool Start(const std::string& options, const std::string& module, const std::string& file) {
        std::string command = Quote(BinaryFolder() + "hemhost.exe") + " --window " + options + " " +
                              Quote(module) + " " + Quote(file);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string desktop = DESKTOP;
        startup.lpDesktop = desktop.data();
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out_ = SharedLog(Log(".out"));
        startup.hStdError = err_ = SharedLog(Log(".err"));
        return desktop_ && CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process_);
    }
    // Beside the module's folder, not in it: the scanners inherit the host's
    // handles and may hold the files a moment after it ends.
    static std::string Log(const char* extension) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        return std::string(temp) + "qvr-window-host-" + std::to_string(GetCurrentProcessId()) +
               extension;
    }
    // Closes the main window and returns the host's exit code.
    DWORD Close() {
        PostMessageA(FindWindowA("HemhostMain", nullptr), WM_CLOSE, 0, 0);
        DWORD code = 0xFFFFFFFF;
        if (WaitForSingleObject(process_.hProcess, WAIT_LIMIT_MS) == WAIT_OBJECT_0)
            GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    static constexpr char DESKTOP[] = "qvr-window-test", DESKTOP_SIZE[] = "1024x768";
    HDESK desktop_ = nullptr;
    PROCESS_INFORMATION process_ = {};
    HANDLE out_ = nullptr, err_ = nullptr;
};

class WindowHostTest : public testing::Test {
protected:
    WindowHostTest() : temp("qvr-window") {}

    void Start(bool withScanner, const std::string& scanner = "stand_in_scanner.exe",
               const std::string& options = "") {
        LayOutModule(temp.path(), withScanner, scanner);
        ASSERT_TRUE(host.Start(options, Module(), File())) << GetLastError();
        main = WaitForWindow("HemhostMain", nullptr);
        ASSERT_NE(main, nullptr) << "no main window";
    }
    std::string Module() const { return temp.path() + "QVR_Hem.hem"; }
    std::string File() const { return temp.path() + "QVR_Hem.hem"; }

    HWND WaitForResult() {
        HWND result = WaitForWindow(nullptr, "Result");
        list = result ? FindWindowExA(result, nullptr, "ListBox", nullptr) : nullptr;
        return result;
    }
    // The command has returned once the main window is enabled again.
    bool CommandEnded() {
        return WaitUntil([&] {
            return IsWindowEnabled(main) && ChildWithText(main, "Last result: 0") != nullptr;
        });
    }
    void Dismiss(HWND window) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "still open";
    }

    TempFolder temp;
    WindowHost host;
    HWND main = nullptr, list = nullptr;
};

TEST_F(WindowHostTest, ResultWindowListsTheScannerLinesUntilClosed) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    std::vector<std::string> lines = {"cmdline:\"" + temp.path() + "qvr\\qvrc.exe\" \"" + File() +
                                          "\" -showerrors:no -showentropy:yes",
                                      "argc:4", "arg1:" + File(), "arg2:-showerrors:no",
                                      "arg3:-showentropy:yes"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "run again by its button" : "run once at start");
        HWND result = WaitForResult();
        ASSERT_NE(result, nullptr) << "no Result window";
        ASSERT_NE(list, nullptr) << "the Result window has no list";
        EXPECT_EQ(ListEntries(list), lines);
        EXPECT_FALSE(IsWindowEnabled(main)) << "the command returned with its list open";
        Dismiss(result);
        EXPECT_TRUE(CommandEnded());
        if (run == 0)
            PostMessageA(FindWindowExA(main, nullptr, "Button", "Quivarro"), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(host.Close(), 0u);
}

TEST_F(WindowHostTest, ControlCCopiesTheSelectedLinesOrAll) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    HWND result = WaitForResult();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> entries = ListEntries(list);
    ASSERT_EQ(entries.size(), 5u);
    SetForegroundWindow(result);
    struct Case {
        int first, last;  // selected entries; none when first is -1
        std::string copied;
    };
    const Case cases[] = {
        {-1, -1,
         entries[0] + "\r\n" + entries[1] + "\r\n" + entries[2] + "\r\n" + entries[3] + "\r\n" +
             entries[4] + "\r\n"},
        {2, 3, entries[2] + "\r\n" + entries[3] + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        if (c.first >= 0) Ask(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(c.first, c.last));
        OpenClipboard(nullptr), EmptyClipboard(), CloseClipboard();
        DWORD emptied = GetClipboardSequenceNumber();
        PressControlC();
        // Opened only once the host has written, so as not to hold it off.
        EXPECT_TRUE(WaitUntil([&] {
            return GetClipboardSequenceNumber() != emptied && ClipboardText() == c.copied;
        })) << "clipboard: "
            << ClipboardText();
    }
    Dismiss(result);
    EXPECT_EQ(host.Close(), 0u);
}

TEST_F(WindowHostTest, NoScannerShowsTheErrorMessageAndTracesAsTheConsoleDoes) {
    ASSERT_NO_FATAL_FAILURE(Start(false, "", "--trace"));
    HWND box = WaitForWindow("#32770", "Error");
    ASSERT_NE(box, nullptr) << "no Error message";
    EXPECT_NE(ChildWithText(box, "Unable read from QVR"), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Result"), nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(CommandEnded());
    EXPECT_EQ(host.Close(), 0u);
    std::string errors = ReadFileText(WindowHost::Log(".err"));
    EXPECT_THAT(errors, testing::HasSubstr("trace: kind 8 message size=20 cookie=0x48454d31 "
                                           "title=\"Error\" text=\"Unable read from QVR\"\r\n"
                                           "trace: answer 0\r\n"));
    EXPECT_THAT(errors, testing::HasSubstr("entry result: 0\r\n"));
    EXPECT_THAT(ReadFileText(WindowHost::Log(".out")),
                testing::HasSubstr("display name: Quivarro\r\n"));
}

TEST_F(WindowHostTest, NoticeStaysWhileTheScannerRuns) {
    std::unique_ptr<void, decltype(&CloseHandle)> release(
        CreateEventA(nullptr, TRUE, FALSE, HELD_SCANNER_EVENT), &CloseHandle);
    ASSERT_NE(release, nullptr);
    ASSERT_NO_FATAL_FAILURE(Start(true, "held_scanner.exe"));
    HWND notice = WaitForWindow("HemhostNotice", nullptr);
    ASSERT_NE(notice, nullptr) << "no notice while the scanner runs";
    EXPECT_TRUE(IsWindowVisible(notice));
    EXPECT_NE(ChildWithText(notice, "Reading from QVR, please wait..."), nullptr);
    SetEvent(release.get());
    HWND result = WaitForResult();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(IsWindow(notice)) << "the notice outlived the scan";
    EXPECT_EQ(ListEntries(list), std::vector<std::string>{"released"});
    Dismiss(result);
    EXPECT_TRUE(CommandEnded());
    EXPECT_EQ(host.Close(), 0u);
}

// The picture of the README: the real scanner on the module's own file.
TEST_F(WindowHostTest, ScreenshotOfARealScan) {
    ASSERT_NO_FATAL_FAILURE(Start(true, "qvrc.exe"));
    HWND result = WaitForResult();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(ListEntries(list).size(), 1u);
    std::string path = BinaryFolder() + "..\\result-window.png";
    DeleteFileA(path.c_str());
    EXPECT_TRUE(Screenshot(result, list, path));
    EXPECT_GT(ReadFileText(path).size(), 1000u);
    Dismiss(result);
    EXPECT_EQ(host.Close(), 0u);
}

}  // namespace
