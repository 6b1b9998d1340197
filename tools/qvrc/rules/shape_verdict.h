// The packing verdict for programs made of loaded segments (ELF, Mach-O):
// compressed or encrypted bytes where a segment is loaded, together with a
// sign of shape that the system's own programs never show. Neither alone
// is enough: libraries hold compressed data, and programs written in
// assembly have no section headers and segments both written and run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// A segment under this many bytes gives no telling figure: a few hundred
// bytes of code read far below 8 bits per byte, a few KiB of noise near it.
constexpr uint64_t SHAPE_SAMPLE_MIN = 1024;
constexpr uint64_t SHAPE_SAMPLE_MAX = 256 << 10;  // of each segment's start

struct ShapeEvidence {
    std::string densest;             // "segment 1", "__TEXT": the densest segment measured
    double bits = 0;                 // its bits per byte; 0 when none was measured
    std::vector<std::string> signs;  // "no section headers", ...
};

// Measures a loaded segment's bytes in the file (its first
// SHAPE_SAMPLE_MAX, clipped to the file) and keeps it as the densest when
// it is; a segment under SHAPE_SAMPLE_MIN is not measured.
void MeasureSegment(Reader& file, const std::string& name, uint64_t offset, uint64_t size,
                    ShapeEvidence& evidence);

// "packed: likely (segment 1 entropy 8.00, no section headers)" when the
// densest segment reads as packed and a sign agrees; nothing otherwise.
void ReportShapeVerdict(const ShapeEvidence& evidence, Report& report);

}  // namespace qvrc
