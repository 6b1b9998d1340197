// The windowed host: the module's registration and command in a main
// window, and real windows for the notice, the list and the message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host_display.h"

struct WindowHostSetup {
    std::string module, filePath;
    std::string shortName, displayName, credit1, credit2;
    std::function<int32_t()> runCommand;  // calls the module's entry callback
};

// The display of the windowed host: its windows belong to the main window.
HostDisplay& WindowDisplay();

constexpr int WINDOW_HOST_NO_WINDOW = 4;  // exit code when no window can be had

// Opens the main window and runs the command once, as if the user had
// chosen it. Returns the last command's result once the window is closed.
int RunWindowHost(const WindowHostSetup& setup);
