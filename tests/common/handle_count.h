// Counts the handles the process holds by asking about every handle value.
// Exact where GetProcessHandleCount is not (Wine answers 0) and where the
// value of a fresh handle would hide a leak above freed slots.
#pragma once

#include <windows.h>

inline int CountOpenHandles() {
    constexpr ULONG_PTR HANDLE_VALUE_LIMIT = 0x8000;  // far above what tests use
    int count = 0;
    for (ULONG_PTR value = 4; value < HANDLE_VALUE_LIMIT; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}
