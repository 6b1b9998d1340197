// The event that releases the held stand-in scanner.
#pragma once

constexpr char HELD_SCANNER_EVENT[] = "qvr-held-scanner-release";
constexpr unsigned HELD_SCANNER_LIMIT_MS = 2500;  // below the module's 3000 ms wait
