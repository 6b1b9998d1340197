#include "scan/command_line.h"

namespace {

char* Repeat(char* out, char c, int32_t count) {
    while (count-- > 0) *out++ = c;
    return out;
}

}  // namespace

void AppendQuotedArgument(char* destination, const char* argument) {
    char* out = destination + lstrlenA(destination);
    *out++ = '"';
    const char* in = argument;
    for (;;) {
        int32_t backslashes = 0;
        while (*in == '\\') {
            ++backslashes;
            ++in;
        }
        if (*in == '\0') {
            out = Repeat(out, '\\', 2 * backslashes);
            break;
        }
        if (*in == '"') {
            out = Repeat(out, '\\', 2 * backslashes + 1);
        } else {
            out = Repeat(out, '\\', backslashes);
        }
        *out++ = *in++;
    }
    *out++ = '"';
    *out = '\0';
}

void BuildScannerCommand(CommandLine& commandLine, const ModuleFolder& folder,
                         const FilePath& filePath) {
    lstrcpyA(commandLine, "\"");
    lstrcatA(commandLine, folder);
    lstrcatA(commandLine, SCAN_SCANNER_PATH);
    lstrcatA(commandLine, "\" ");
    AppendQuotedArgument(commandLine, filePath);
    lstrcatA(commandLine, SCAN_OPTION_ERRORS);
    lstrcatA(commandLine, SCAN_OPTION_ENTROPY);
}
