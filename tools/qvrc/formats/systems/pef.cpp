// Apple's Preferred Executable Format (PEF), the classic Mac OS's code
// fragments: a container header, then section headers whose data lie in
// the container.
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises a PEF container by its eight tag bytes alone and describes it in the report. After
// that match the answer is always true, so damage found later becomes a reported problem, not a
// rejection. IdentifyPef reads the header at offset 0, then the section headers packed right
// behind it, checking where each one's data lies and gathering kind names for a single summary
// line. Both structs are laid directly over file bytes, so field order and size must match the
// format.
struct PefHeader {
    char tag1[4], tag2[4];  // "Joy!", "peff"
    char architecture[4];   // "pwpc" or "m68k"
    Be32 formatVersion, time, oldDefinitionVersion, oldImplementationVersion, currentVersion;
    Be16 sections, instantiatedSections;
    Be32 reserved;
};
struct PefSection {
    Be32 nameOffset, defaultAddress, totalLength, unpackedLength, containerLength, containerOffset;
    uint8_t kind, shareKind, alignment, reserved;
};
static_assert(sizeof(PefHeader) == 40 && sizeof(PefSection) == 28);

// The header's count is 16 bits wide, up to 65535; at most 1024 headers are checked and the first
// 16 kinds listed.
constexpr uint32_t SECTION_LIMIT = 1024, LISTED_SECTIONS = 16;
constexpr uint64_t MAC_EPOCH_TO_UNIX = 2082844800;  // seconds from 1904 to 1970

const char* KindName(uint8_t kind) {
    // Indexed by the kind byte, so order matters: 4 gives "loader", 9 and above "other".
    static const char* const NAMES[] = {"code",     "data",  "pattern-data",    "constant",
                                        "loader",   "debug", "executable-data", "exception",
                                        "traceback"};
    return kind < sizeof NAMES / sizeof NAMES[0] ? NAMES[kind] : "other";
}

std::string Architecture(TextPolicy texts, const char (&tag)[4]) {
    // The tag has no terminating NUL, so its length is given.
    std::string name(tag, 4);
    if (name == "pwpc") return "PowerPC";
    if (name == "m68k") return "68k";
    return "architecture " + Quoted(Printable(texts, name, 4));
}

}  // namespace

bool IdentifyPef(Reader& file, Report& report) {
    if (!file.Matches(0, "Joy!peff")) return false;
    PefHeader h;
    if (!file.Read(0, h)) {
        report.Add(LineKind::Format, "Apple PEF executable");
        report.Problem("PEF container header truncated");
        return true;
    }
    uint32_t count = h.sections.Value();
    report.Add(LineKind::Format, "Apple PEF executable (" +
                                     Architecture(report.texts, h.architecture) + "), version " +
                                     std::to_string(h.formatVersion.Value()) + ", " +
                                     Plural(count, "section"));
    std::vector<std::string> kinds;
    for (uint32_t i = 0; i < count && i < SECTION_LIMIT; ++i) {
        PefSection s;
        // Section 2, for example, is read at 40 + 2 * 28 = 96.
        if (!file.Read(sizeof h + uint64_t(i) * sizeof s, s)) {
            report.Problem("section table truncated");
            break;
        }
        if (kinds.size() < LISTED_SECTIONS) kinds.push_back(KindName(s.kind));
        if (!file.Has(s.containerOffset.Value(), s.containerLength.Value()))
            report.Problem("section " + std::to_string(i) + " (" +
                           Plural(s.containerLength.Value(), "byte") + " at " +
                           Hex(s.containerOffset.Value()) + ") extends past the end of the file");
    }
    if (!kinds.empty()) report.Add(LineKind::Sections, JoinLimited(report.texts, kinds, 100));
    // Earlier times, zero included, would wrap below 1970 in the unsigned subtraction, so they get
    // no line.
    if (h.time.Value() >= MAC_EPOCH_TO_UNIX)
        report.Add(LineKind::Linked, UtcTime(h.time.Value() - MAC_EPOCH_TO_UNIX));
    return true;
}

}  // namespace qvrc
