// The list window of request kind 9: one entry per line, closable,
// scrollable, Ctrl+C copies the selected lines (or all of them).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Shows the list and returns when the user has closed it.
void RunListWindow(HWND owner, const std::string& title, const std::vector<std::string>& lines);
