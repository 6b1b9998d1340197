// Tests that hold under one ANSI code page only. They run in CTest entries
// of their own (tests/CMakeLists.txt), which set the code page through the
// locale and name it in QVR_CODE_PAGE; elsewhere they are skipped.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "module_folder.h"

#define REQUIRE_CODE_PAGE(codePage)                                                      \
    do {                                                                                 \
        const char* named = std::getenv("QVR_CODE_PAGE");                                \
        if (!named || std::strtoul(named, nullptr, 10) != (codePage))                    \
            GTEST_SKIP() << "run under code page " << (codePage) << " by its own entry"; \
        ASSERT_EQ(GetACP(), static_cast<UINT>(codePage)) << "the locale did not take";   \
    } while (false)

// UTF-8 text in the ANSI code page, as the platform's 8-bit calls give it
// ('?' for what has no form there).
inline std::string Ansi(const std::string& utf8) {
    std::wstring wide = Wide(utf8);
    int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(size - 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
    return ansi;
}

constexpr char CYRILLIC_NAME[] = "\xd0\xbc\xd0\xbe\xd0\xb4\xd1\x83\xd0\xbb\xd1\x8c";  // модуль
constexpr char TRAIL_5C_NAME[] = "\xe8\xa1\xa8";  // 表, 0x95 0x5C in code page 932
