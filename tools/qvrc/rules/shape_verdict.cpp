/*
 * Folds each measured segment into one ShapeEvidence that keeps the highest entropy, so segments
 * must be measured before the verdict, which adds at most one report line.
 */
#include "rules/shape_verdict.h"

#include <algorithm>

#include "fields/entropy_text.h"
#include "fields/text.h"
#include "measure/entropy.h"
#include "report/line_kinds.h"

namespace qvrc {

void MeasureSegment(Reader& file, const std::string& name, uint64_t offset, uint64_t size,
                    ShapeEvidence& evidence) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (offset >= file.Size()) return;
    uint64_t held = std::min({size, file.Size() - offset, SHAPE_SAMPLE_MAX});
    // Tests the clipped length: 4096 bytes stated at offset 4500 of a 5000-byte file leave 500,
    // too few.
    if (held < SHAPE_SAMPLE_MIN) return;
    Histogram counted;
    auto count = [&counted](const uint8_t* bytes, size_t size, uint64_t) {
        counted.Add(bytes, size);
        return true;
    };
    if (!file.Parts(offset, held, count)) return;
    double bits = counted.BitsPerByte();
    // On a tie the segment measured first stays.
    if (bits <= evidence.bits) return;
    evidence.densest = name;
    evidence.bits = bits;
}

void ReportShapeVerdict(const ShapeEvidence& evidence, Report& report) {
    // The whole-file verdict's threshold, here on the unrounded figure.
    if (evidence.bits < PACKED_FROM || evidence.signs.empty()) return;
    std::vector<std::string> reasons = {evidence.densest + " entropy " + FormatBits(evidence.bits)};
    reasons.insert(reasons.end(), evidence.signs.begin(), evidence.signs.end());
    const std::string head = "likely (";
    // Reserves 9 characters: 8 for the head, 1 for the closing parenthesis.
    size_t room = ListRoom(report.texts, LineKind::Packed, head.size() + 1);
    report.Add(LineKind::Packed, head + JoinLimited(report.texts, reasons, room, ", ") + ")");
}

}  // namespace qvrc
