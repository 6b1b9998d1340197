// Windows data files written by the system's own writers, under Wine as on
// Windows: a minidump of this test process by dbghelp's MiniDumpWriteDump
// (with an exception record of the test's own), and a shortcut saved by the
// shell's IShellLink. No Debian tool writes either format.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbghelp.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "file_bytes.h"
#include "scan_text.h"

namespace {

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    return std::string(folder, length) + name;
}

// The file's bytes, the file then removed.
std::vector<uint8_t> TakeFile(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    DeleteFileA(path.c_str());
    return bytes;
}

void ExpectLine(const std::string& text, const std::string& line) {
    EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << text;
}

TEST(WindowsWritersTest, NamesTheMinidumpThatDbghelpWrites) {
    std::string dump = TempPath("qvr-self.dmp");
    HANDLE file = CreateFileA(dump.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    // An access violation of the test's making, at an address of its own.
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<void*>(0x401000);
    CONTEXT context = {};
    RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};
    MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), &pointers, FALSE};
    BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                                     MiniDumpNormal, &exception, nullptr, nullptr);
    DWORD error = GetLastError();
    CloseHandle(file);
    std::vector<uint8_t> bytes = TakeFile(dump);
    ASSERT_TRUE(written) << error;
    std::string text = Scan(bytes);
    EXPECT_EQ(text.rfind("Windows minidump, ", 0), 0u) << text;
    // The program by its path, whose end (its name) a long path keeps.
    char path[MAX_PATH];
    std::string program(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    program = program.substr(program.rfind('\\') + 1);
    size_t line = text.find("\r\nprogram: \"");
    EXPECT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find(program + "\", ", line), std::string::npos) << program << "\n" << text;
    for (const char* kind : {"thread list", "module list", "system info", "exception"})
        EXPECT_NE(text.find(kind), std::string::npos) << kind << "\n" << text;
    ExpectLine(
        text, "exception 0xC0000005 at 0x401000 in thread " + std::to_string(GetCurrentThreadId()));
    EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
}

// A shortcut to a program of the system's, maximized, with arguments.
HRESULT SaveShortcut(const std::string& target, const std::wstring& path) {
    IShellLinkA* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, reinterpret_cast<void**>(&link));
    if (FAILED(result)) return result;
    IPersistFile* persist = nullptr;
    result = link->SetPath(target.c_str());
    if (SUCCEEDED(result)) result = link->SetArguments("/quiet /x");
    if (SUCCEEDED(result)) result = link->SetShowCmd(SW_SHOWMAXIMIZED);
    if (SUCCEEDED(result))
        result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    if (SUCCEEDED(result)) {
        result = persist->Save(path.c_str(), TRUE);
        persist->Release();
    }
    link->Release();
    return result;
}

TEST(WindowsWritersTest, NamesTheShortcutThatTheShellSaves) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char system[MAX_PATH];
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    std::string target = std::string(system, length) + "\\notepad.exe";
    std::string path = TempPath("qvr-notepad.lnk");
    HRESULT saved = SaveShortcut(target, std::wstring(path.begin(), path.end()));
    CoUninitialize();
    std::vector<uint8_t> bytes = TakeFile(path);
    ASSERT_TRUE(SUCCEEDED(saved)) << std::hex << saved;
    std::string text = Scan(bytes);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Windows shortcut (.lnk) to \"" + target + "\"")
        << text;
    ExpectLine(text, "arguments: \"/quiet /x\"");
    EXPECT_NE(text.find(", window maximized\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
}

}  // namespace
