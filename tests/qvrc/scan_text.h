// The scanner's text for bytes in memory, as the program prints it for a
// file; the test fails unless the bytes were scanned.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/scan.h"

inline std::string Scan(const std::vector<uint8_t>& bytes, const qvrc::ScanOptions& options) {
    qvrc::MemorySource source(bytes);
    qvrc::ScanResult output = qvrc::ScanSource(source, "file", options);
    EXPECT_EQ(output.exitCode, qvrc::EXIT_SCANNED);
    return output.text;
}

inline std::string Scan(const std::vector<uint8_t>& bytes, bool showErrors = true,
                        bool showEntropy = false) {
    qvrc::ScanOptions options;
    options.showErrors = showErrors;
    options.showEntropy = showEntropy;
    return Scan(bytes, options);
}
