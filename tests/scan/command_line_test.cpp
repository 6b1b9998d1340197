#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "scan/command.h"
#include "scan/command_line.h"
#include "windows/command_line.h"

namespace {

// As the scanner splits its command line: by the platform's documented
// rules, in its own code (whose tests hold it to those rules). The shell's
// splitter is not used: it brings in the window system and the prefix's
// desktop, which the display tests start and stop beside this one.
std::vector<std::string> SplitByPlatform(const std::string& commandLine) {
    std::wstring wide(commandLine.begin(), commandLine.end());  // ASCII only here
    std::vector<std::string> split;
    for (const std::wstring& argument : qvrc::SplitCommandLine(wide))
        split.emplace_back(argument.begin(), argument.end());
    return split;
}

std::string Repeat(const std::string& text, size_t times) {
    std::string repeated;
    for (size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Build(const std::string& folderText, const std::string& filePathText) {
    ModuleFolder folder;
    lstrcpynW(folder, Wide(folderText).c_str(), MODULE_PATH_MAX);
    FilePath filePath;
    lstrcpynA(filePath, filePathText.c_str(), sizeof filePath);
    CommandLine commandLine;
    EXPECT_TRUE(BuildScannerCommand(commandLine, folder, filePath));
    std::wstring wide = commandLine;
    return std::string(wide.begin(), wide.end());  // ASCII only here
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
        std::string(GATE_FILE_PATH_MAX, 'p'),
        std::string(GATE_FILE_PATH_MAX, '"'),
        std::string(150, '\\') + std::string(GATE_FILE_PATH_MAX - 150, '"'),
        std::string(GATE_FILE_PATH_MAX, '\\'),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string commandLine = Build("C:\\m\\", path);
        ASSERT_LT(commandLine.size(), COMMAND_LINE_MAX);
        std::vector<std::string> split = SplitByPlatform(commandLine);
        ASSERT_EQ(split.size(), 4u) << commandLine;
        EXPECT_EQ(split[0], "C:\\m\\qvr\\qvrc.exe");
        EXPECT_EQ(split[1], path);
        EXPECT_EQ(split[2], "-showerrors:no");
        EXPECT_EQ(split[3], "-showentropy:yes");
    }
}

// The longest command line, built and measured: the longest module folder
// the path buffer holds and a path that fills the whole payload with
// characters that quoting doubles, in each of the ways it doubles them.
TEST(BuildScannerCommandTest, LongestCaseFitsAndIsTheLongestThatCanBeBuilt) {
    const std::string folder = "C:\\" + std::string(MODULE_PATH_MAX - 5, 'f') + "\\";
    ASSERT_EQ(folder.size(), MODULE_PATH_MAX - 1) << "the longest folder the buffer holds";
    const size_t payload = sizeof(GateDataRecord::payload);
    struct Case {
        std::string path, quoted;  // the path, and it as the platform's rules quote it
    };
    const Case cases[] = {
        {std::string(payload, '"'), Repeat("\\\"", payload)},
        {std::string(payload, '\\'), std::string(2 * payload, '\\')},
        {std::string(payload / 2, '\\') + std::string(payload / 2, '"'),
         std::string(payload + 1, '\\') + '"' + Repeat("\\\"", payload / 2 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string expected =
            "\"" + folder + "qvr\\qvrc.exe\" \"" + c.quoted + "\" -showerrors:no -showentropy:yes";
        std::string commandLine = Build(folder, c.path);
        EXPECT_EQ(commandLine, expected);
        EXPECT_EQ(expected.size() + 1, SCAN_COMMAND_LONGEST) << "the bound is exact";
        EXPECT_LT(expected.size(), COMMAND_LINE_MAX);
        EXPECT_EQ(SplitByPlatform(commandLine).at(1), c.path);
    }
}

TEST(TakeFilePathTest, ReadsToTheNulOrToTheEndOfThePayloadAndTerminates) {
    // The record inside a larger block whose bytes behind it must not be read.
    struct Block {
        GateDataRecord data;
        char behind[8];
    } block;
    const size_t payload = sizeof block.data.payload;
    struct Case {
        std::string written, taken;  // into the payload; out of it
    };
    const Case cases[] = {
        {std::string("C:\\a.bin\0rest", 14), "C:\\a.bin"},
        {std::string(payload - 1, 'p') + '\0', std::string(payload - 1, 'p')},
        {std::string(payload, 'q'), std::string(payload, 'q')},  // no NUL: cut at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        std::memset(&block, 'X', sizeof block);
        std::memcpy(block.data.payload, c.written.data(), c.written.size());
        FilePath path;
        std::memset(path, '#', sizeof path);
        TakeFilePath(block.data, path);
        EXPECT_EQ(std::string(path, strnlen(path, sizeof path)), c.taken);
        EXPECT_LT(strnlen(path, sizeof path), sizeof path) << "terminated";
    }
}

TEST(StripFileNameTest, CutsAfterTheLastBackslashFromTheSecondCharacterOn) {
    struct Case {
        const wchar_t* path;
        const wchar_t* stripped;
    };
    const Case cases[] = {
        {L"C:\\dir\\sub\\QVR_Hem.hem", L"C:\\dir\\sub\\"},
        {L"C:\\QVR_Hem.hem", L"C:\\"},
        {L"", L""},
        {L"a", L"a"},
        {L"\\", L"\\"},
        {L"no backslash", L"no backslash"},
        {L"C:\\dir\\", L"C:\\dir\\"},
        {L"\\only first", L"\\only first"},
        {L"a\\b", L"a\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        wchar_t buffer[64];
        std::wmemset(buffer, L'#', 64);
        lstrcpyW(buffer, c.path);
        StripFileName(buffer);
        EXPECT_STREQ(buffer, c.stripped);
        // Only the one NUL after the backslash was written.
        size_t length = std::wcslen(c.path);
        for (size_t i = length + 1; i < 64; ++i) ASSERT_EQ(buffer[i], L'#');
    }
}

}  // namespace
