// Fuzz target: the whole scan of arbitrary bytes, with entropy and problems
// shown. Besides the sanitizers' checks, the output must keep its shape.
#include <cstddef>
#include <cstdint>

#include "scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvrc::MemorySource source(data, size);
    qvrc::ScanOptions options;
    options.showEntropy = true;
    qvrc::ScanResult output = qvrc::ScanSource(source, "input", options);

    size_t lines = 0, lineLength = 0;
    for (size_t i = 0; i < output.text.size(); ++i) {
        if (output.text[i] == '\n') {
            if (i == 0 || output.text[i - 1] != '\r') __builtin_trap();  // LF without CR
            ++lines;
            lineLength = 0;
        } else if (++lineLength > qvrc::MAX_LINE_LENGTH + 1) {
            __builtin_trap();
        }
    }
    if (lines == 0 || lines > qvrc::MAX_OUTPUT_LINES || lineLength != 0) __builtin_trap();
    return 0;
}
