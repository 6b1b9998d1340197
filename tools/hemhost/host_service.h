// The reference host's request function: checks, traces and answers every
// request a module sends.
#pragma once

#include <cstdint>
#include <string>

#include "host_display.h"

constexpr uint32_t HOST_COOKIE = 0x48454D31;  // handed to the module at load
constexpr int32_t HOST_OK = 0;
constexpr int32_t HOST_BAD_REQUEST = -1;  // unknown kind, wrong size or cookie
constexpr int32_t HOST_NOT_SERVED = -2;   // a kind this host does not serve

struct HostSettings {
    std::string filePath;  // full path of the "open" file, as the module gets it
    bool trace = false;
    HostDisplay* display = &ConsoleDisplay();  // shows kinds 8, 9, 12 and 13
};

void ConfigureHost(const HostSettings& settings);

int32_t __cdecl ServeRequest(void* record);
