// qvrc for Linux and other POSIX systems: identifies files from their own
// bytes. The run is core's (core/run.h); this layer gives it the
// arguments and the system's calls. UTF-16 text from files is shown as
// UTF-8, the system's text.
//
//   qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]
//   qvrc --json [--jobs=N] FILE|FOLDER|-...
//   qvrc --help | -h | --version
#include <string>
#include <vector>

#include "core/run.h"
#include "fields/text_encoding.h"
#include "fields/unicode.h"
#include "posix/posix_platform.h"
#include "qvr_version.h"

int main(int argc, char** argv) {
    qvrc::UseUtf16ToAnsi(qvrc::Utf16ToUtf8);
    qvrc::PosixPlatform platform;
    return qvrc::Run(std::vector<std::string>(argv + 1, argv + argc), QVR_VERSION, QVR_COPYRIGHT,
                     platform);
}
