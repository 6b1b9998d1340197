// hemhost: loads a module of this host interface and acts as its host, so
// that a module can be run and checked without the host application.
//
//   hemhost [--trace] [--window] MODULE FILE
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "file_path.h"
#include "host/gate_records.h"
#include "host/hem_records.h"
#include "host/interface_limits.h"
#include "host_service.h"
#include "system_error.h"
#include "window_host.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_BAD_MODULE = 3;

// Taken wide, so that names in any script reach the wide calls whole.
struct Arguments {
    bool trace = false, window = false;
    std::wstring module, file;
};

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "hemhost: %s\n", message.c_str());
    return code;
}

// Options may stand before, between or after the two names. An unknown option counts as a name, so
// "--foo MODULE FILE" is refused at its third name.
bool ParseArguments(int argc, wchar_t** argv, Arguments& arguments) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        if (argument == L"--trace") {
            arguments.trace = true;
        } else if (argument == L"--window") {
            arguments.window = true;
        } else if (positional == 0) {
            arguments.module = argument, ++positional;
        } else if (positional == 1) {
            arguments.file = argument, ++positional;
        } else {
            return false;
        }
    }
    // Fewer than two names is a usage error as well.
    return positional == 2;
}

// The field's text, never read past the field.
std::string Field(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

void PrintRegistration(const std::string& module, const HemInfo& info) {
    std::printf("module:       %s\n", module.c_str());
    std::printf("short name:   %s\n", Field(info.shortName, sizeof info.shortName).c_str());
    std::printf("display name: %s\n", Field(info.displayName, sizeof info.displayName).c_str());
    std::printf("credits:      %s\n", Field(info.credit1, sizeof info.credit1).c_str());
    std::printf("              %s\n", Field(info.credit2, sizeof info.credit2).c_str());
    std::printf("record:       size %u, version fields 0x%x 0x%x 0x%x 0x%x\n\n", info.size,
                info.version[0], info.version[1], info.version[2], info.version[3]);
    // Flushed before the entry is called, so the registration is out even if the module ends the
    // process.
    std::fflush(stdout);
}

// The least record a module must accept: its size field, zeros behind.
int32_t CallEntry(HemEntryFunction entry) {
    // Whatever lies past the size field is zero, and the size given is that of this whole buffer.
    // The record lives only for the call, so a module cannot keep its address.
    uint8_t entryBytes[ENTRY_RECORD_MIN] = {};
    auto* entryRecord = reinterpret_cast<EntryRecord*>(entryBytes);
    entryRecord->size = sizeof entryBytes;
    return entry(entryRecord);
}

// The entry is handed over as a callback, for the windowed host to call. It refers to the module's
// own HemInfo, which stays valid because main does not unload the module.
int RunInWindows(const Arguments& arguments, const std::string& filePath, const HemInfo& info) {
    return RunWindowHost(
        {Printable(arguments.module), filePath, Field(info.shortName, sizeof info.shortName),
         Field(info.displayName, sizeof info.displayName), Field(info.credit1, sizeof info.credit1),
         Field(info.credit2, sizeof info.credit2), [&info] { return CallEntry(info.entry); }});
}

// Why the module did not load. A missing module file gives the same error
// as a missing library it imports; which of the two it is, is told apart.
std::string LoadProblem(const std::wstring& module, DWORD error) {
    // The error comes in as a value, so this call cannot overwrite it. ERROR_MOD_NOT_FOUND becomes
    // "file not found" only when the module file itself is missing; otherwise it stands for a
    // library the module imports.
    bool missing = GetFileAttributesW(module.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (error == ERROR_MOD_NOT_FOUND && missing) error = ERROR_FILE_NOT_FOUND;
    return "cannot load module " + Printable(module) + ": " + ErrorWords(error);
}

// Parses the process's wide command line instead of main's narrow arguments. The strings are
// copied into arguments, so the array can be freed before returning, whether or not parsing
// succeeded.
bool WideArguments(Arguments& arguments) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return false;
    bool parsed = ParseArguments(argc, argv, arguments);
    LocalFree(argv);
    return parsed;
}

}  // namespace

int main() {
    Arguments arguments;
    if (!WideArguments(arguments))
        return Fail(EXIT_USAGE, "usage: hemhost [--trace] [--window] MODULE FILE");
    std::string filePath, problem;
    // The file is checked before the module is loaded, so a bad path is reported without running
    // any of the module's code.
    if (!ResolveFile(arguments.file, filePath, problem)) return Fail(EXIT_USAGE, problem);
    // Must come before Hem_Load is called: from then on the module holds the address of
    // ServeRequest, which relies on these settings.
    ConfigureHost(
        {filePath, arguments.trace, arguments.window ? &WindowDisplay() : &ConsoleDisplay()});

    const std::string moduleName = Printable(arguments.module);
    HMODULE module = LoadLibraryW(arguments.module.c_str());
    // GetLastError is read as an argument, before LoadProblem makes system calls of its own that
    // could change it.
    if (!module) return Fail(EXIT_BAD_MODULE, LoadProblem(arguments.module, GetLastError()));
    auto load = reinterpret_cast<HemLoadFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "Hem_Load")));
    if (!load) return Fail(EXIT_BAD_MODULE, moduleName + " has no export Hem_Load");

    // Zeroed, so that a module that does not fill in hemInfo is noticed below.
    HemLoadRecord loadRecord{};
    loadRecord.requestFunction = GateAddress(reinterpret_cast<const void*>(&ServeRequest));
    loadRecord.hostCookie = HOST_COOKIE;
    // The result does not decide whether loading worked; a HemInfo does. The value only appears in
    // the message when there is none.
    int32_t loaded = load(&loadRecord);
    auto* info = reinterpret_cast<const HemInfo*>(static_cast<uintptr_t>(loadRecord.hemInfo));
    if (!info)
        return Fail(EXIT_BAD_MODULE,
                    "Hem_Load returned " + std::to_string(loaded) + " and gave no HemInfo");
    PrintRegistration(moduleName, *info);
    // Checked after printing, so a module without an entry callback still shows its registration.
    if (!info->entry) return Fail(EXIT_BAD_MODULE, "HemInfo names no entry callback");

    if (arguments.window) return RunInWindows(arguments, filePath, *info);

    int32_t result = CallEntry(info->entry);
    // Puts what was printed during the call ahead of the result line, which goes to standard
    // error.
    std::fflush(stdout);
    std::fprintf(stderr, "entry result: %d\n", result);
    // The module's own result becomes the exit code, so a module that returns 2 or 3 ends with the
    // same code as a usage or module error; the text on standard error tells them apart.
    return result;
}
