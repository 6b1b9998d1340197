// What the windowed host's files share.
#pragma once

#include <windows.h>

// The window that owns the notice, the list and the message.
void SetDisplayOwner(HWND owner);

// A window class of this program, with its cursor and its background
// of system colour `colour`; false when it could not be registered.
bool RegisterWindowClass(const char* name, WNDPROC procedure, LPCSTR cursor, int colour);

void UseDialogFont(HWND control);

// Gives the new window and its children their first paint now: the module
// blocks the thread right after some requests.
void PaintNow(HWND window);
