// The debug directory's CodeView record: where the program's PDB was, and
// the GUID and age that tie the two together.
#include <cstring>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/pe/pe_detections.h"

namespace qvrc {
namespace {

constexpr uint32_t DEBUG_ENTRY_LIMIT = 32;
constexpr size_t PDB_PATH_LIMIT = 44;  // leaves room for the GUID and any age
constexpr size_t PDB_PATH_READ = 260;

// The end of a long path tells more (the file's name) than its start.
std::string PathText(TextPolicy texts, const std::string& path) {
    if (path.empty()) return "(no name)";
    size_t limit = TextLimit(texts, PDB_PATH_LIMIT);  // whole when texts are kept whole
    if (path.size() <= limit) return Printable(texts, path, limit);
    return "..." + Printable(texts, path.substr(path.size() - limit), limit);
}

bool CodeViewLine(Reader& file, const pe::DebugDirectory& entry, std::string& line,
                  Report& report) {
    pe::CodeViewRsds record;
    uint32_t size = entry.sizeOfData.Value(), at = entry.pointerToRawData.Value();
    if (size < sizeof record || !file.Read(at, record)) {
        report.Problem("CodeView record lies outside the file");
        return false;
    }
    if (!HasSignature(record.signature, "RSDS")) return false;
    std::string path = TextBeforeNul(file, uint64_t(at) + sizeof record,
                                     std::min<size_t>(size - sizeof record, PDB_PATH_READ));
    line = PathText(report.texts, path) + ", GUID {" + GuidText(record.guid) + "}, age " +
           std::to_string(record.age.Value());
    return true;
}

constexpr char LLD_GUID_END[] = "LLD PDB.";  // the GUID's last eight bytes, as lld-link fills them

// The first CodeView record's bytes, or false when there is none.
bool FirstCodeView(Reader& file, const PeImage& image, pe::DebugDirectory& found) {
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_DEBUG);
    uint32_t count =
        std::min<uint32_t>(directory.size / sizeof(pe::DebugDirectory), DEBUG_ENTRY_LIMIT);
    uint64_t at;
    if (directory.virtualAddress == 0 || count == 0 ||
        !image.RvaToOffset(directory.virtualAddress, count * sizeof(pe::DebugDirectory), at))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        file.Read(at + i * sizeof found, found);
        if (found.type.Value() == pe::IMAGE_DEBUG_TYPE_CODEVIEW) return true;
    }
    return false;
}

}  // namespace

bool LldLinkMarks(Reader& file, const PeImage& image) {
    for (const PeSection& s : image.sections)
        if (s.name == ".gfids") return true;
    pe::DebugDirectory entry;
    pe::CodeViewRsds record;
    if (!FirstCodeView(file, image, entry) || !file.Read(entry.pointerToRawData.Value(), record))
        return false;
    const size_t tail = sizeof LLD_GUID_END - 1;
    return HasSignature(record.signature, "RSDS") &&
           std::memcmp(record.guid + sizeof record.guid - tail, LLD_GUID_END, tail) == 0;
}

void ReportDebugFile(Reader& file, const PeImage& image, Report& report) {
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_DEBUG);
    if (directory.virtualAddress == 0 || directory.size == 0) return;
    uint64_t at;
    uint32_t count =
        std::min<uint32_t>(directory.size / sizeof(pe::DebugDirectory), DEBUG_ENTRY_LIMIT);
    if (!image.RvaToOffset(directory.virtualAddress, count * sizeof(pe::DebugDirectory), at)) {
        report.Problem("debug directory lies outside the file");
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        pe::DebugDirectory entry;
        file.Read(at + i * sizeof entry, entry);
        std::string line;
        bool codeView = entry.type.Value() == pe::IMAGE_DEBUG_TYPE_CODEVIEW;
        if (codeView && CodeViewLine(file, entry, line, report)) {
            report.Add(LineKind::DebugFile, line);
            return;
        }
    }
}

}  // namespace qvrc
