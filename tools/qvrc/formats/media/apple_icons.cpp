// Apple icon files (.icns): the elements, each an icon of one size (or its
// mask) by its four-letter type, chained from the header to the length it
// states.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header and every element: a type and a big-endian length that counts
// these eight bytes.
struct IcnsElement {
    char type[4];
    Be32 length;
};
static_assert(sizeof(IcnsElement) == 8);
constexpr int ELEMENT_LIMIT = 1000;

// The icon's side in pixels by its type (0 for the elements that are no
// icon: the table of contents, the version, the dark variant, ...).
uint32_t Side(const std::string& type) {
    static const std::map<std::string, uint32_t> sides = {
        {"ICON", 32},  {"ICN#", 32},  {"icm#", 16},  {"icm4", 16},   {"icm8", 16}, {"ics#", 16},
        {"ics4", 16},  {"ics8", 16},  {"is32", 16},  {"s8mk", 16},   {"icl4", 32}, {"icl8", 32},
        {"il32", 32},  {"l8mk", 32},  {"ich#", 48},  {"ich4", 48},   {"ich8", 48}, {"ih32", 48},
        {"h8mk", 48},  {"it32", 128}, {"t8mk", 128}, {"icp4", 16},   {"icp5", 32}, {"icp6", 64},
        {"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32}, {"ic12", 64},
        {"ic13", 256}, {"ic14", 512}, {"ic04", 16},  {"ic05", 32},   {"icsb", 18}, {"icsB", 36},
        {"sb24", 24},  {"SB24", 48},
    };
    auto found = sides.find(type);
    return found != sides.end() ? found->second : 0;
}

}  // namespace

// Four bytes of magic: the first element must fit the file, its type be
// text; a length past the end is a file cut short.
bool IdentifyAppleIcon(Reader& file, Report& report) {
    IcnsElement header, element;
    if (!file.Read(0, header) || !HasSignature(header.type, "icns")) return false;
    uint64_t end = header.length.Value();
    if (end < sizeof header + sizeof element || !file.Read(sizeof header, element) ||
        element.length.Value() < sizeof element ||
        element.length.Value() > file.Size() - sizeof header)
        return false;
    for (char c : element.type)
        if (c < 0x20 || c > 0x7E) return false;
    if (end > file.Size()) {
        report.Problem("ICNS length " + std::to_string(end) + " runs past the end of the file, " +
                       std::to_string(file.Size()));
        end = file.Size();
    }
    std::map<uint32_t, std::vector<std::string>> bySide;  // side: types
    std::vector<std::string> others;
    uint64_t at = sizeof header;
    int count = 0;
    for (; count < ELEMENT_LIMIT && at < end && file.Read(at, element); ++count) {
        uint64_t length = element.length.Value();
        std::string type = FieldText(report.texts, element.type, 4);
        if (length < sizeof element || length > end - at) {
            report.Problem("ICNS element " + Quoted(type) + " at offset " + std::to_string(at) +
                           " does not fit the file's length");
            break;
        }
        if (uint32_t side = Side(std::string(element.type, 4)))
            bySide[side].push_back(type);
        else
            others.push_back(type);
        at += length;
    }
    std::vector<std::string> parts;
    for (const auto& [side, types] : bySide)
        parts.push_back(std::to_string(side) + "x" + std::to_string(side) + " " +
                        JoinLimited(report.texts, types, 40));
    if (!others.empty()) parts.push_back(JoinLimited(report.texts, others, 40));
    std::string line = "Apple icon (ICNS), " + Plural(count, "element");
    if (!parts.empty()) line += ": " + JoinLimited(report.texts, parts, 90, ", ");
    report.Add(LineKind::Format, line);
    if (end < file.Size())
        report.Problem("ICNS length " + std::to_string(end) + " ends before the file, " +
                       std::to_string(file.Size()));
    return true;
}

}  // namespace qvrc
