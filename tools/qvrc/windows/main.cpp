// qvrc.exe: identifies a file from its own bytes. The platform layer: take
// the arguments, read the file, print the whole output with one write, exit
// with its code.
//
//   qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]
//   qvrc --json [--jobs=N] FILE|FOLDER|-...
//   qvrc --help | -h | /? | --version
#include <windows.h>

#include <string>
#include <vector>

#include "windows/windows_layer.h"
#include "windows/command_line.h"
#include "windows/file_source.h"
#include "windows/folder_walk.h"
#include "core/batch.h"
#include "qvr_version.h"
#include "core/scan.h"
#include "windows/user_rules_file.h"

namespace {

using namespace qvrc;

std::wstring Widen(UINT codePage, const std::string& text) {
    int size = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size : 1, L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& text) {
    // Into the system's code page, characters it lacks as '?' (no
    // look-alikes); UTF-8 takes neither flags nor a default character.
    bool ansi = codePage == CP_ACP;
    DWORD flags = ansi ? WC_NO_BEST_FIT_CHARS : 0;
    const char* unmappable = ansi ? "?" : nullptr;
    int size = WideCharToMultiByte(codePage, flags, text.c_str(), -1, nullptr, 0, unmappable,
                                   nullptr);
    std::string narrow(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(codePage, flags, text.c_str(), -1, narrow.data(), size, unmappable,
                        nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

// The arguments from the wide command line, so that a file name in any
// script survives, held as UTF-8 while they are parsed.
std::vector<std::string> Arguments() {
    std::vector<std::wstring> wide = SplitCommandLine(GetCommandLineW());
    std::vector<std::string> arguments;
    for (size_t i = 1; i < wide.size(); ++i) arguments.push_back(Narrow(CP_UTF8, wide[i]));
    return arguments;
}

// Printed text is in the system's code page, as a console or the module
// takes it.
std::string Printed(const std::string& utf8) { return Narrow(CP_ACP, Widen(CP_UTF8, utf8)); }

bool Write(const std::string& text) {
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                     &written, nullptr) &&
           written == text.size();
}

int Finish(const std::string& text, int exitCode) {
    Write(text);
    return exitCode;
}

// All of standard input.
std::string ReadInput() {
    std::string input;
    char block[1 << 16];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &got, nullptr) && got > 0)
        input.append(block, got);
    return input;
}

// JSON Lines in UTF-8, whatever the code page: they are for programs. Paths
// from standard input are UTF-8 too.
int ScanJson(const ScanOptions& options) {
    std::vector<WalkEntry> entries;
    for (const std::string& argument : options.files) {
        if (argument != PATHS_FROM_INPUT) {
            Walk(Widen(CP_UTF8, argument), entries);
            continue;
        }
        for (const std::string& path : InputPaths(ReadInput())) Walk(Widen(CP_UTF8, path), entries);
    }
    return ScanAllJson(
        entries.size(), options,
        [&](size_t i) {
            const WalkEntry& entry = entries[i];
            return ScanFileJson<FileSource>(entry.path, entry.problem, entry.shown, options);
        },
        Write);
}

}  // namespace

int main() {
    // No system error box may hold a caller waiting for our output: not for
    // an empty drive, a file that cannot be opened, nor a crash.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ScanOptions options;
    std::string problem;
    if (!ParseArguments(Arguments(), options, problem))
        return Finish(OutputLine(Printed("qvrc: " + problem + "; " + USAGE)), EXIT_USAGE);
    if (options.request != Request::Scan)
        return Finish(AboutText(options.request, QVR_VERSION, QVR_COPYRIGHT), EXIT_SCANNED);
    options.userRules = ReadUserRules(options.userRulesProblem);
    if (options.json) {
        ParseUserRulesOnce(options);
        return ScanJson(options);
    }
    const std::string& path = options.files.front();
    ScanResult output = ScanFileText<FileSource>(Widen(CP_UTF8, path), Printed(path), options);
    return Finish(output.text, output.exitCode);
}
