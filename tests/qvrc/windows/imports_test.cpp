// What the scanner loads at its start: the libraries its import table
// names, read from qvrc.exe with the published PE layout's own offsets (not
// the scanner's). The shell's library cost more than a scan; the hash
// library is loaded only when a signature is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "test_paths.h"

namespace {

// PE32 offsets, from the published format.
constexpr size_t NEW_HEADER_AT = 0x3C;       // in the DOS header
constexpr size_t OPTIONAL_SIZE_AT = 4 + 16;  // from the signature
constexpr size_t OPTIONAL_AT = 4 + 20;
constexpr size_t IMPORT_DIRECTORY_AT = 104;  // in a PE32 optional header
constexpr size_t SECTION_SIZE = 40, SECTION_VIRTUAL_AT = 12, SECTION_RAW_SIZE_AT = 16,
                 SECTION_RAW_AT = 20;
constexpr size_t DESCRIPTOR_SIZE = 20, DESCRIPTOR_NAME_AT = 12;

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);  // little-endian
    return value;
}

std::set<std::string> ImportedLibraries(const std::vector<uint8_t>& pe) {
    size_t header = U32(pe, NEW_HEADER_AT);
    size_t sections = header + OPTIONAL_AT + (U32(pe, header + OPTIONAL_SIZE_AT) & 0xFFFF);
    size_t count = U32(pe, header + 6) & 0xFFFF;
    auto fileOffset = [&](uint32_t rva) -> size_t {
        for (size_t i = 0; i < count; ++i) {
            size_t s = sections + i * SECTION_SIZE;
            uint32_t virtualAt = U32(pe, s + SECTION_VIRTUAL_AT);
            if (rva >= virtualAt && rva < virtualAt + U32(pe, s + SECTION_RAW_SIZE_AT))
                return rva - virtualAt + U32(pe, s + SECTION_RAW_AT);
        }
        return pe.size();
    };
    std::set<std::string> names;
    size_t at = fileOffset(U32(pe, header + OPTIONAL_AT + IMPORT_DIRECTORY_AT));
    for (; at + DESCRIPTOR_SIZE <= pe.size() && U32(pe, at + DESCRIPTOR_NAME_AT);
         at += DESCRIPTOR_SIZE) {
        size_t name = fileOffset(U32(pe, at + DESCRIPTOR_NAME_AT));
        std::string text;
        for (; name < pe.size() && pe[name]; ++name)
            text += static_cast<char>(std::tolower(pe[name]));
        names.insert(text);
    }
    return names;
}

TEST(ImportsTest, TheScannerStartsWithTheKernelAndTheRuntimeOnly) {
    std::vector<uint8_t> pe = ReadFileBytes(BinaryFolder() + "qvrc.exe");
    ASSERT_GT(pe.size(), 4096u);
    EXPECT_EQ(ImportedLibraries(pe), (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

}  // namespace
