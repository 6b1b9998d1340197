// qvrc.exe: identifies a file from its own bytes. The run is core's
// (core/run.h); this layer gives it the arguments and the system's calls.
//
//   qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]
//   qvrc --json [--jobs=N] FILE|FOLDER|-...
//   qvrc --help | -h | /? | --version
#include <windows.h>

#include <string>
#include <vector>

#include "core/run.h"
#include "qvr_version.h"
#include "windows/command_line.h"
#include "windows/text_conversion.h"
#include "windows/windows_layer.h"
#include "windows/windows_platform.h"

namespace {

// The arguments from the wide command line, so that a file name in any
// script survives, held as UTF-8 while they are parsed.
std::vector<std::string> Arguments() {
    std::vector<std::wstring> wide = qvrc::SplitCommandLine(GetCommandLineW());
    std::vector<std::string> arguments;
    for (size_t i = 1; i < wide.size(); ++i) arguments.push_back(qvrc::Narrow(CP_UTF8, wide[i]));
    return arguments;
}

}  // namespace

int main() {
    // No system error box may hold a caller waiting for our output: not for
    // an empty drive, a file that cannot be opened, nor a crash.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    qvrc::WindowsPlatform platform;
    return qvrc::Run(Arguments(), QVR_VERSION, QVR_COPYRIGHT, platform);
}
