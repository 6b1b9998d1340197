// Where the host shows what a module asks it to show: the please-wait
// notice, the list window and the message. The console host prints them;
// the windowed host opens real windows.
#pragma once

#include <string>
#include <vector>

class HostDisplay {
public:
    virtual ~HostDisplay() = default;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // Returns once the user is done with the list: the module's line texts
    // are valid only until the request returns.
    virtual void ShowList(const std::string& title, const std::vector<std::string>& lines) = 0;
    virtual void ShowNotice(const std::string& text) = 0;
    virtual void CloseNotice() = 0;
};

// Prints messages and lists on standard output, the notice on standard error.
HostDisplay& ConsoleDisplay();
