// qvrc for Linux and other POSIX systems: identifies files from their own
// bytes. The platform layer: take the arguments, open the files, walk the
// folders, print the output, exit with its code. Lines end in LF here, and
// UTF-16 text from files is shown as UTF-8, the system's text.
//
//   qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]
//   qvrc --json [--jobs=N] FILE|FOLDER|-...
//   qvrc --help | --version
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/scan.h"
#include "posix/file_source.h"
#include "posix/folder_walk.h"
#include "posix/user_rules_file.h"
#include "qvr_version.h"
#include "fields/text_encoding.h"
#include "fields/unicode.h"

namespace {

using namespace qvrc;

// All of `text`, however the system splits the writes.
bool WriteAll(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The scanner's CR LF lines as this system's LF lines.
std::string LfLines(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

int Finish(const std::string& text, int exitCode) {
    WriteAll(LfLines(text));
    return exitCode;
}

JsonPath Shown(const std::string& path) {
    return {path, IsUtf8(path) ? std::string() : path};
}

// All of standard input.
std::string ReadInput() {
    std::string input;
    char block[1 << 16];
    for (;;) {
        ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return input;
        input.append(block, static_cast<size_t>(got));
    }
}

int ScanJson(const ScanOptions& options) {
    std::vector<WalkEntry> entries;
    for (const std::string& argument : options.files) {
        if (argument != PATHS_FROM_INPUT) {
            Walk(argument, entries);
            continue;
        }
        for (const std::string& path : InputPaths(ReadInput())) Walk(path, entries);
    }
    return ScanAllJson(
        entries.size(), options,
        [&](size_t i) {
            const WalkEntry& entry = entries[i];
            return ScanFileJson<FileSource>(entry.path, entry.problem, Shown(entry.path), options);
        },
        WriteAll);
}

}  // namespace

int main(int argc, char** argv) {
    UseUtf16ToAnsi(Utf16ToUtf8);
    ScanOptions options;
    std::string problem;
    if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, problem))
        return Finish(OutputLine("qvrc: " + problem + "; " + USAGE), EXIT_USAGE);
    if (options.request != Request::Scan)
        return Finish(AboutText(options.request, QVR_VERSION, QVR_COPYRIGHT), EXIT_SCANNED);
    options.userRules = ReadUserRules(options.userRulesProblem);
    if (options.json) {
        ParseUserRulesOnce(options);
        return ScanJson(options);
    }
    const std::string& path = options.files.front();
    ScanResult output = ScanFileText<FileSource>(path, path, options);
    return Finish(output.text, output.exitCode);
}
