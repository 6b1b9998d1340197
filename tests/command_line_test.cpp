/*
 * Checks the scanner's command line by giving it back to the platform's own parser: a path is
 * quoted into a command, split again, and must return as one unchanged argument between the
 * scanner's path and the two options. One exact comparison fixes the layout, and another test
 * builds the longest command. Folder stripping is tested apart, in a buffer filled with a marker
 * so that stray writes show.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "scan/command_line.h"

namespace {

std::vector<std::string> SplitByPlatform(const std::string& commandLine) {
    std::wstring wide(commandLine.begin(), commandLine.end());  // ASCII only here
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; i < count; ++i) {
        std::wstring argument = arguments[i];
        split.emplace_back(argument.begin(), argument.end());
    }
    // The platform returns the pointer array and its strings as one block, so a single free
    // releases both, and only after the copies above are made.
    LocalFree(arguments);
    return split;
}

std::string Build(const char* folderText, const char* filePath) {
    ModuleFolder folder;
    lstrcpyA(folder, folderText);
    CommandLine commandLine;
    BuildScannerCommand(commandLine, folder, filePath);
    return commandLine;
}

TEST(BuildScannerCommandTest, PlainPathsGiveTheFixedForm) {
    EXPECT_EQ(Build("C:\\My Modules\\", "D:\\data files\\a.bin"),
              "\"C:\\My Modules\\qvr\\qvrc.exe\" \"D:\\data files\\a.bin\""
              " -showerrors:no -showentropy:yes");
}

TEST(BuildScannerCommandTest, ScannerReceivesExactlyThePathAndTheTwoOptions) {
    const std::string paths[] = {
        "C:\\plain.bin",
        "C:\\with blanks\\a b.bin",
        "C:\\dir\\",
        "C:\\dir\\\\",
        "a\"b",
        "a\\\"b",
        "\" -showerrors:yes \"",
        "ends with quote\"",
        "\\\\server\\share\\x",
        "",
        std::string(299, 'p'),
        std::string(299, '"'),
        std::string(150, '\\') + std::string(149, '"'),
        std::string(299, '\\'),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string commandLine = Build("C:\\m\\", path.c_str());
        ASSERT_LT(commandLine.size(), COMMAND_LINE_MAX);
        std::vector<std::string> split = SplitByPlatform(commandLine);
        // Stops here on a wrong count, since the checks below index four elements.
        ASSERT_EQ(split.size(), 4u) << commandLine;
        EXPECT_EQ(split[0], "C:\\m\\qvr\\qvrc.exe");
        EXPECT_EQ(split[1], path);
        EXPECT_EQ(split[2], "-showerrors:no");
        EXPECT_EQ(split[3], "-showentropy:yes");
    }
}

TEST(BuildScannerCommandTest, LongestPathsFitAndAPathWithoutNulIsCutAtThePayload) {
    ModuleFolder folder;
    // 3 + 255 + 1 = 259 characters with MAX_PATH at 260, which leaves room for just the NUL.
    std::string longFolder = "C:\\" + std::string(MODULE_PATH_MAX - 5, 'f') + "\\";
    lstrcpyA(folder, longFolder.c_str());
    ASSERT_EQ(lstrlenA(folder), static_cast<int>(MODULE_PATH_MAX - 1));

    char payload[FILE_PATH_MAX + 8];
    std::memset(payload, '"', sizeof payload);  // no NUL within the payload
    payload[FILE_PATH_MAX] = 'X';                // behind it: never read
    CommandLine commandLine;
    std::memset(commandLine, '#', sizeof commandLine);
    BuildScannerCommand(commandLine, folder, payload);

    // SCAN_COMMAND_LONGEST counts the terminator, the measured length does not, hence the 1.
    EXPECT_EQ(static_cast<uint32_t>(lstrlenA(commandLine)) + 1, SCAN_COMMAND_LONGEST);
    std::vector<std::string> split = SplitByPlatform(commandLine);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[1], std::string(FILE_PATH_MAX, '"'));
}

TEST(StripFileNameTest, CutsAfterTheLastBackslashFromTheSecondCharacterOn) {
    struct Case {
        const char* path;
        const char* stripped;
    };
    // The search ends at index 1, so a backslash at index 0 is no cut: "\only first" stays whole,
    // while "a\b" gets its NUL at index 2.
    const Case cases[] = {
        {"C:\\dir\\sub\\QVR_Hem.hem", "C:\\dir\\sub\\"},
        {"C:\\QVR_Hem.hem", "C:\\"},
        {"", ""},
        {"a", "a"},
        {"\\", "\\"},
        {"no backslash", "no backslash"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"\\only first", "\\only first"},
        {"a\\b", "a\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        lstrcpyA(buffer, c.path);
        StripFileName(buffer);
        EXPECT_STREQ(buffer, c.stripped);
        // Only the one NUL after the backslash was written.
        size_t length = std::strlen(c.path);
        // Starts behind the terminator copied with the path, because for "C:\dir\" the cut falls
        // on that very NUL.
        for (size_t i = length + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');
    }
}

}  // namespace
