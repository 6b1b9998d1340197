// The scanner's command line.
#pragma once

#include <cstdint>

#include "host/interface_limits.h"
#include "scan/module_path.h"

constexpr char SCAN_SCANNER_PATH[] = "qvr\\qvrc.exe";  // beside the module
constexpr char SCAN_OPTION_ERRORS[] = " -showerrors:no";
constexpr char SCAN_OPTION_ENTROPY[] = " -showentropy:yes";

// The host's path as the command takes it out of the data record: at most
// the whole payload (one without a NUL is cut at its end) and a NUL.
typedef char FilePath[GATE_DATA_PAYLOAD + 1];

// Quoting may double every character of the file path (a backslash before
// a double quote or at the end, a double quote escaped).
constexpr uint32_t SCAN_COMMAND_LONGEST =
    1 + (MODULE_PATH_MAX - 1) + (sizeof(SCAN_SCANNER_PATH) - 1) + 1 +
    2 + 2 * (sizeof(FilePath) - 1) + 1 +
    (sizeof(SCAN_OPTION_ERRORS) - 1) + (sizeof(SCAN_OPTION_ENTROPY) - 1) + 1;
constexpr uint32_t COMMAND_LINE_MAX = 1024;
static_assert(SCAN_COMMAND_LONGEST <= COMMAND_LINE_MAX,
              "every append below needs no length test");

typedef char CommandLine[COMMAND_LINE_MAX];

// Appends `argument` in double quotes so that the platform's command-line
// rules give it back unchanged: backslashes before a double quote and at
// the end are doubled, a double quote is escaped as \".
void AppendQuotedArgument(char* destination, const char* argument);

// "<folder>qvr\qvrc.exe" "<file path>" -showerrors:no -showentropy:yes
// `filePath` is terminated inside its buffer (TakeFilePath sees to that).
void BuildScannerCommand(CommandLine& commandLine, const ModuleFolder& folder,
                         const FilePath& filePath);
