/*
 * Shows lines of text in a window of its own and holds the caller until that window is gone. The
 * window is built hidden, filled, sized to its lines and only then shown; after that a message
 * loop runs on the calling thread, taking out the window's own keys before the rest is dispatched.
 * Copying reads the texts back from the list box, so it needs no state besides the window itself.
 */
#include "list_window.h"

#include <algorithm>
#include <cstring>

#include "window_parts.h"

namespace {

constexpr char LIST_CLASS[] = "HemhostList";
constexpr int LIST_ID = 1;
constexpr int CASCADE = 48;                        // pixels right and down of the owner
constexpr int MIN_ROWS = 4, MAX_ROWS = 20;         // rows shown without scrolling
constexpr LONG MIN_WIDTH = 360, MAX_WIDTH = 1000;  // pixels of the list

HWND ListOf(HWND window) { return GetDlgItem(window, LIST_ID); }

LRESULT CALLBACK ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // The list fills the client area at every size; lParam carries the new width in its
            // low word and the height in its high word.
            MoveWindow(ListOf(window), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            // The frame passes the focus on, so that arrow keys and scrolling reach the list after
            // the window is activated again.
            SetFocus(ListOf(window));
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterListClass() {
    // Stays false after a failed registration, so the next list window tries again.
    static bool registered = false;
    if (!registered)
        registered = RegisterWindowClass(LIST_CLASS, ListProcedure, IDC_ARROW, COLOR_WINDOW);
}

// Pixels of the widest line in the list's font.
LONG WidestLine(HWND list, const std::vector<std::string>& lines) {
    HDC context = GetDC(list);
    // A fresh device context has the system font selected, and measuring with that would give the
    // wrong widths. The old font is put back before the context is released.
    HGDIOBJ old = SelectObject(context, GetStockObject(DEFAULT_GUI_FONT));
    LONG widest = 0;
    for (const std::string& line : lines) {
        SIZE size = {};
        GetTextExtentPoint32A(context, line.c_str(), static_cast<int>(line.size()), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(context, old);
    ReleaseDC(list, context);
    return widest + 8;
}

// Fits the window to the lines within bounds; the list scrolls beyond them.
void FitToLines(HWND window, HWND list, const std::vector<std::string>& lines) {
    LONG widest = WidestLine(list, lines);
    // A list box does not measure its entries; without this extent it would offer no horizontal
    // scrolling for long lines.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, widest, 0);
    // 2 lines still get 4 rows, 12 lines get 12, and 50 lines get 20 and scroll.
    int rows = std::clamp(static_cast<int>(lines.size()), MIN_ROWS, MAX_ROWS);
    // At least 1, so that a failed query, which gives a negative value, cannot turn the height
    // negative.
    LONG itemHeight = std::max<LONG>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 1);
    // Room for both scroll bars, which the list shows only when the lines need them.
    RECT size = {0, 0, std::clamp(widest, MIN_WIDTH, MAX_WIDTH) + GetSystemMetrics(SM_CXVSCROLL),
                 rows * itemHeight + GetSystemMetrics(SM_CYHSCROLL)};
    // Works outwards from the rows: first the list's own border is added, then the window's frame
    // and caption. The scroll bar styles are masked out because their room is already in the
    // rectangle.
    AdjustWindowRectEx(&size, GetWindowLongA(list, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL), FALSE,
                       GetWindowLongA(list, GWL_EXSTYLE));
    AdjustWindowRectEx(&size, GetWindowLongA(window, GWL_STYLE), FALSE,
                       GetWindowLongA(window, GWL_EXSTYLE));
    SetWindowPos(window, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND OpenListWindow(HWND owner, const std::string& title, const std::vector<std::string>& lines) {
    RegisterListClass();
    RECT at = {};
    // Without an owner, or when its rectangle cannot be had, the window opens at 48, 48; an owner
    // at 100, 50 puts it at 148, 98.
    if (!owner || !GetWindowRect(owner, &at)) at.left = at.top = 0;
    HWND window = CreateWindowExA(0, LIST_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  at.left + CASCADE, at.top + CASCADE, MIN_WIDTH, MIN_WIDTH, owner,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return nullptr;
    HWND list = CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", nullptr,
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 0,
        0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(LIST_ID)),
        GetModuleHandleA(nullptr), nullptr);
    // Must come before the fitting, which asks the list for its item height, and that depends on
    // the font.
    UseDialogFont(list);
    for (const std::string& line : lines)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    FitToLines(window, list, lines);
    RECT client;
    GetClientRect(window, &client);
    MoveWindow(list, 0, 0, client.right, client.bottom, FALSE);
    ShowWindow(window, SW_SHOW);
    SetFocus(list);
    PaintNow(window);
    return window;
}

std::string EntryText(HWND list, int index) {
    // The length leaves out the NUL, while LB_GETTEXT writes one, hence the extra byte that the
    // last resize drops again. An error is negative and gives an empty text.
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    length = SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// The selected entries, or every entry when none is selected, as CR LF lines.
std::string CopyText(HWND list) {
    // The lower bound of 0 keeps an error result, which is negative, from becoming a huge vector
    // size.
    std::vector<int> chosen(std::max<LRESULT>(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0));
    if (!chosen.empty())
        SendMessageA(list, LB_GETSELITEMS, chosen.size(), reinterpret_cast<LPARAM>(chosen.data()));
    if (chosen.empty()) {
        chosen.resize(std::max<LRESULT>(SendMessageA(list, LB_GETCOUNT, 0, 0), 0));
        for (size_t i = 0; i < chosen.size(); ++i) chosen[i] = static_cast<int>(i);
    }
    std::string text;
    for (int index : chosen) text += EntryText(list, index) + "\r\n";
    return text;
}

void CopyToClipboard(HWND window, const std::string& text) {
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // Tries up to 10 times, 20 ms apart, and stops at the first success; after about 200 ms the
    // copy is given up and the clipboard keeps its contents.
    for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(window)); ++attempt) Sleep(20);
    if (!opened) return;
    EmptyClipboard();
    // The clipboard takes only movable memory, and CF_TEXT ends at a NUL, so that is copied too.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (void* bytes = memory ? GlobalLock(memory) : nullptr) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        // Once the call succeeds the system owns the memory, so it is freed here only on failure.
        if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    } else if (memory) {
        GlobalFree(memory);
    }
    CloseClipboard();
}

bool ControlKey(const MSG& message, WPARAM key) {
    return message.message == WM_KEYDOWN && message.wParam == key &&
           (GetKeyState(VK_CONTROL) & 0x8000);
}

// The list window's keys: Ctrl+C copies, Ctrl+A selects all, Esc closes.
bool HandleKey(HWND window, const MSG& message) {
    // The keys normally arrive at the list, which has the focus, so messages to a direct child
    // count as the window's own. Those of other windows on this thread are left to normal
    // dispatch.
    if (message.hwnd != window && GetParent(message.hwnd) != window) return false;
    if (ControlKey(message, 'C')) return CopyToClipboard(window, CopyText(ListOf(window))), true;
    // Index -1 applies the selection to every entry.
    if (ControlKey(message, 'A')) return SendMessageA(ListOf(window), LB_SETSEL, TRUE, -1), true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
        return PostMessageA(window, WM_CLOSE, 0, 0), true;
    return false;
}

}  // namespace

void RunListWindow(HWND owner, const std::string& title, const std::vector<std::string>& lines) {
    HWND window = OpenListWindow(owner, title, lines);
    MSG message;
    // Closing destroys the window through the default procedure, and IsWindow then ends the loop.
    // The loop takes messages for all windows of the thread, so the owner keeps being served
    // meanwhile. If no window could be opened, it returns at once.
    while (window && IsWindow(window)) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // Asked to quit: close the list, and leave the quit to the
            // loop that waits for it.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            DestroyWindow(window);
            break;
        }
        if (HandleKey(window, message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
