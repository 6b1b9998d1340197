#include "scan/command.h"

#include "host/gateway.h"
#include "scan/runner.h"
#include "scan/splitter.h"

namespace {

// Runs the scanner on `filePath`; false when it could not be started, was
// given up, crashed or ended without a word: an empty Result would pass a
// failure off as a scan that found nothing.
bool Scan(const FilePath& filePath, ScanOutput& output) {
    ModuleFolder folder;
    if (!GetModuleFolder(folder)) return false;
    CommandLine commandLine;
    if (!BuildScannerCommand(commandLine, folder, filePath)) return false;
    return RunScanner(commandLine, output, SCAN_GIVE_UP_MS) && output[0] != '\0';
}

}  // namespace

extern "C" int32_t __cdecl ScanEntry(const EntryRecord* record) {
    if (record->size < ENTRY_RECORD_MIN) return -1;

    // Cleared, so that a host that answers without filling it gives an
    // empty path rather than stale bytes.
    GateDataRecord data{};
    int32_t result = GateGetData(&data);
    if (result < 0) return result;
    FilePath filePath;
    TakeFilePath(data, filePath);

    GateWaitShow(SCAN_WAIT_TEXT);
    ScanOutput output;
    if (Scan(filePath, output)) {
        ResultLines lines;
        int32_t count = SplitLines(output, lines);
        GateWaitClose();
        GateList(SCAN_RESULT_TITLE, lines, count, 0, nullptr, nullptr);
    } else {
        GateWaitClose();
        GateMessage(SCAN_ERROR_TITLE, SCAN_ERROR_TEXT);
    }
    return 0;
}

void TakeFilePath(const GateDataRecord& data, FilePath& path) {
    GateCopyText(path, data.payload, sizeof(path));
}
