// qvrc.exe: identifies a file from its own bytes. The platform layer: read
// the file, print the whole output with one write, exit with its code.
//
//   qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]
#include <windows.h>

#include <string>
#include <vector>

#include "windows_layer.h"
#include "file_source.h"
#include "scan.h"

namespace {

using namespace qvrc;

int Finish(const std::string& text, int exitCode) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    ScanOptions options;
    std::string problem;
    if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, problem))
        return Finish(OutputLine("qvrc: " + problem + "; " + USAGE), EXIT_USAGE);
    FileSource file;
    if (!file.Open(options.file, problem))
        return Finish(OutputLine("error: " + problem), EXIT_FILE_ERROR);
    ScanOutput output = ScanSource(file, options.file, options);
    if (file.Failed())
        return Finish(OutputLine("error: cannot read " + options.file), EXIT_FILE_ERROR);
    return Finish(output.text, output.exitCode);
}
