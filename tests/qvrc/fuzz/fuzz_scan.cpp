// Fuzz target: the whole scan of arbitrary bytes, with entropy and problems
// shown. An input that holds RULES_SEPARATOR is user rules before it and the
// file after it, so the rules' parser and matcher are fuzzed too. Besides
// the sanitizers' checks, the output must keep its shape; and the same scan
// for JSON, with no text cut to fit a line, must give one object on one line
// of well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/scan.h"
#include "fields/unicode.h"

namespace {

constexpr char RULES_SEPARATOR[] = "\xFFRULES\xFF";
constexpr size_t SEPARATOR_SIZE = sizeof RULES_SEPARATOR - 1;

void CheckShape(const std::string& text) {
    size_t lines = 0, lineLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r') __builtin_trap();  // LF without CR
            ++lines;
            lineLength = 0;
        } else if (++lineLength > qvrc::MAX_LINE_LENGTH + 1) {
            __builtin_trap();
        }
    }
    if (lines == 0 || lines > qvrc::MAX_OUTPUT_LINES || lineLength != 0) __builtin_trap();
}

void CheckJsonShape(const std::string& object) {
    if (object.rfind("{\"schema\":2,", 0) != 0 || object.size() < 3) __builtin_trap();
    if (object.find('\n') != object.size() - 1 || object[object.size() - 2] != '}')
        __builtin_trap();
    if (!qvrc::IsUtf8(object)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvrc::ScanOptions options;
    options.showEntropy = true;
    const uint8_t* file = data;
    size_t fileSize = size;
    const void* separator = memmem(data, size, RULES_SEPARATOR, SEPARATOR_SIZE);
    if (separator) {
        size_t rulesSize = static_cast<const uint8_t*>(separator) - data;
        options.userRules.assign(reinterpret_cast<const char*>(data), rulesSize);
        file = data + rulesSize + SEPARATOR_SIZE;
        fileSize = size - rulesSize - SEPARATOR_SIZE;
    }
    qvrc::MemorySource source(file, fileSize);
    CheckShape(qvrc::ScanSource(source, "input", options).text);
    CheckJsonShape(qvrc::ScanSourceJson(source, {"input", ""}, options).text);
    return 0;
}
