// What the windowed host's files share.
#pragma once

#include <windows.h>

// The window that owns the notice, the list and the message.
void SetDisplayOwner(HWND owner);

void UseDialogFont(HWND control);

// Gives the new window and its children their first paint now: the module
// blocks the thread right after some requests.
void PaintNow(HWND window);
