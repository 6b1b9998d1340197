#include "window_host.h"

#include <windows.h>

#include <cstdio>

#include "system_error.h"
#include "window_parts.h"

namespace {

constexpr char MAIN_CLASS[] = "HemhostMain";
constexpr int COMMAND_RUN = 100, COMMAND_EXIT = 101, STATUS_ID = 200;
constexpr int MARGIN = 12, LABEL_WIDTH = 100, VALUE_WIDTH = 520, ROW_HEIGHT = 22;
constexpr int BUTTON_WIDTH = 140, BUTTON_HEIGHT = 28;

struct HostState {
    WindowHostSetup setup;
    bool running = false;
    int32_t lastResult = 0;
};
HostState g_state;

HWND AddControl(HWND parent, const char* type, const std::string& text, DWORD style, int x, int y,
                int width, int height, int id = 0) {
    HWND control = CreateWindowExA(
        0, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    UseDialogFont(control);
    return control;
}

// One labelled row of the registration; returns the next row's top.
int AddRow(HWND parent, int y, const char* label, const std::string& value) {
    AddControl(parent, "STATIC", label, SS_NOPREFIX, MARGIN, y, LABEL_WIDTH, ROW_HEIGHT);
    AddControl(parent, "STATIC", value, SS_NOPREFIX | SS_PATHELLIPSIS, MARGIN + LABEL_WIDTH, y,
               VALUE_WIDTH, ROW_HEIGHT);
    return y + ROW_HEIGHT;
}

void AddContents(HWND window) {
    const WindowHostSetup& setup = g_state.setup;
    int y = MARGIN;
    y = AddRow(window, y, "File:", setup.filePath);
    y = AddRow(window, y, "Module:", setup.module);
    y = AddRow(window, y, "Short name:", setup.shortName);
    y = AddRow(window, y, "Display name:", setup.displayName);
    y = AddRow(window, y, "Credits:", setup.credit1);
    y = AddRow(window, y, "", setup.credit2) + MARGIN;
    AddControl(window, "BUTTON", setup.displayName, BS_DEFPUSHBUTTON | WS_TABSTOP, MARGIN, y,
               BUTTON_WIDTH, BUTTON_HEIGHT, COMMAND_RUN);
    AddControl(window, "STATIC", "", SS_NOPREFIX | SS_CENTERIMAGE, MARGIN * 2 + BUTTON_WIDTH, y,
               VALUE_WIDTH, BUTTON_HEIGHT, STATUS_ID);
}

// Each popup belongs to the bar once it is appended, and the bar belongs to the window it is given
// to, so destroying the window frees all three.
HMENU MakeMenu() {
    HMENU file = CreatePopupMenu(), modules = CreatePopupMenu(), bar = CreateMenu();
    AppendMenuA(file, MF_STRING, COMMAND_EXIT, "E&xit");
    AppendMenuA(modules, MF_STRING, COMMAND_RUN, g_state.setup.displayName.c_str());
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(modules), "&Modules");
    return bar;
}

void SetStatus(HWND window, const std::string& text) {
    SetDlgItemTextA(window, STATUS_ID, text.c_str());
    PaintNow(window);
}

// The module expects one call at a time: the main window stays disabled
// until the command has returned.
void RunCommand(HWND window) {
    // Disabling the window stops mouse and keyboard input but not a posted WM_COMMAND, which could
    // arrive if the module pumps messages during its call. The flag turns such a nested run away.
    if (g_state.running) return;
    g_state.running = true;
    EnableWindow(window, FALSE);
    SetStatus(window, "Running " + g_state.setup.displayName + "...");
    int32_t result = g_state.setup.runCommand();
    std::fprintf(stderr, "entry result: %d\n", result);
    g_state.lastResult = result;
    EnableWindow(window, TRUE);
    SetStatus(window, "Last result: " + std::to_string(result));
    g_state.running = false;
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == COMMAND_RUN) RunCommand(window);
            if (LOWORD(wParam) == COMMAND_EXIT) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(g_state.lastResult);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND OpenMainWindow() {
    if (!RegisterWindowClass(MAIN_CLASS, MainProcedure, IDC_ARROW, COLOR_BTNFACE)) return nullptr;
    RECT size = {0, 0, MARGIN * 2 + LABEL_WIDTH + VALUE_WIDTH,
                 MARGIN * 3 + ROW_HEIGHT * 6 + BUTTON_HEIGHT};
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&size, style, TRUE);
    std::string title = "hemhost - " + g_state.setup.displayName;
    HWND window = CreateWindowExA(0, MAIN_CLASS, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  size.right - size.left, size.bottom - size.top, nullptr,
                                  MakeMenu(), GetModuleHandleA(nullptr), nullptr);
    if (window) AddContents(window);
    return window;
}

}  // namespace

int RunWindowHost(const WindowHostSetup& setup) {
    g_state.setup = setup;
    HWND window = OpenMainWindow();
    if (!window) {
        std::string words = ErrorWords(GetLastError());
        std::fprintf(stderr, "hemhost: cannot open a window (%s)\n", words.c_str());
        return WINDOW_HOST_NO_WINDOW;
    }
    SetDisplayOwner(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // Posting delays the run until the loop below dispatches it, when the window is already shown
    // and set as the display's owner.
    PostMessageA(window, WM_COMMAND, COMMAND_RUN, 0);  // as if the user chose it
    MSG message;
    BOOL got;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error. Both end the loop, but only the first
    // carries a result in wParam.
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
        // Gives the window dialog keys, such as Tab and Enter for the default button. A message
        // handled here has already been dispatched and must not be dispatched again.
        if (IsDialogMessageA(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    SetDisplayOwner(nullptr);
    return got == 0 ? static_cast<int>(message.wParam) : WINDOW_HOST_NO_WINDOW;
}
