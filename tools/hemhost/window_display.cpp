// The windowed host's answers to kinds 8, 9, 12 and 13.
#include <windows.h>

#include "list_window.h"
#include "window_host.h"
#include "window_parts.h"

namespace {

constexpr char NOTICE_CLASS[] = "HemhostNotice";
constexpr int NOTICE_WIDTH = 380, NOTICE_HEIGHT = 100;

// Shared by messages, lists and notices. While it is null they open without an owner, and a notice
// is centred on the screen.
HWND g_owner = nullptr;

// Swallowing WM_CLOSE does not hinder CloseNotice, since DestroyWindow takes the window down
// without sending it.
LRESULT CALLBACK NoticeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;  // only the module closes its notice
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterNoticeClass() {
    static bool registered = false;
    if (!registered)
        registered = RegisterWindowClass(NOTICE_CLASS, NoticeProcedure, IDC_WAIT, COLOR_BTNFACE);
}

// Centred on the owner, or on the screen without one.
POINT NoticePosition() {
    RECT area;
    if (!g_owner || !GetWindowRect(g_owner, &area))
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The middle of the area less half the notice: an owner from 100 to 900 gives (1000 - 380) / 2
    // = 310, and 310 + 190 is its middle, 500.
    return {(area.left + area.right - NOTICE_WIDTH) / 2,
            (area.top + area.bottom - NOTICE_HEIGHT) / 2};
}

HWND OpenNotice(const std::string& text) {
    RegisterNoticeClass();
    POINT at = NoticePosition();
    HWND notice = CreateWindowExA(WS_EX_DLGMODALFRAME, NOTICE_CLASS, "Please wait",
                                  WS_POPUP | WS_CAPTION, at.x, at.y, NOTICE_WIDTH, NOTICE_HEIGHT,
                                  g_owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!notice) return nullptr;
    RECT client;
    GetClientRect(notice, &client);
    HWND label = CreateWindowExA(
        0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
        0, 0, client.right, client.bottom, notice, nullptr, GetModuleHandleA(nullptr), nullptr);
    UseDialogFont(label);
    ShowWindow(notice, SW_SHOWNOACTIVATE);
    PaintNow(notice);
    return notice;
}

class WindowedDisplay : public HostDisplay {
public:
    void ShowMessage(const std::string& title, const std::string& text) override {
        // Returns only once the user has answered, so the module's request waits that long.
        MessageBoxA(g_owner, text.c_str(), title.c_str(), MB_OK);
    }
    void ShowList(const std::string& title, const std::vector<std::string>& lines) override {
        RunListWindow(g_owner, title, lines);
    }
    void ShowNotice(const std::string& text) override {
        // There is one notice at a time; a second request replaces the first, whose handle would
        // otherwise be lost.
        CloseNotice();
        notice_ = OpenNotice(text);
    }
    void CloseNotice() override {
        if (notice_) DestroyWindow(notice_);
        // Cleared, so that closing again, or closing with no notice open, does nothing.
        notice_ = nullptr;
    }

private:
    HWND notice_ = nullptr;
};

}  // namespace

HostDisplay& WindowDisplay() {
    static WindowedDisplay display;
    return display;
}

void SetDisplayOwner(HWND owner) { g_owner = owner; }

bool RegisterWindowClass(const char* name, WNDPROC procedure, LPCSTR cursor, int colour) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, cursor);
    // Windows takes a system colour as a brush only as its index plus one, which keeps index 0
    // distinct from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
    windowClass.lpszClassName = name;
    // A name can be registered only once per process, which is why the callers remember their
    // success.
    return RegisterClassA(&windowClass) != 0;
}

void UseDialogFont(HWND control) {
    // A stock font is owned by the system, so nobody has to delete it.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
}

void PaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Paint and sent messages only: input and posted commands wait for the
    // thread's own loop.
    MSG message;
    // The bound of 100 ends the loop even if some window never validates its area, as WM_PAINT
    // would then keep coming back.
    for (int i = 0; i < 100 && PeekMessageA(&message, nullptr, 0, 0,
                                            PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE);
         ++i)
        DispatchMessageA(&message);
    // GDI may hold drawing calls back in a batch; this sends them out before the caller carries
    // on.
    GdiFlush();
}
