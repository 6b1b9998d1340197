// What packing leaves in a PE image, for the detection rules (the places
// they look) and the verdict that needs no rule.
#include <algorithm>
#include <map>

#include "formats/pe/pe_detections.h"
#include "measure/entropy.h"
#include "rules/packing_verdict.h"

namespace qvrc {
namespace {

constexpr size_t CODE_SAMPLE = 256 << 10;  // of each section's start, for its entropy

// The standard resource types by the names resource scripts give them.
std::string ResourceTypeName(const PeResource& r) {
    static const std::map<uint32_t, const char*> names = {
        {1, "CURSOR"},      {2, "BITMAP"},     {3, "ICON"},          {4, "MENU"},
        {5, "DIALOG"},      {6, "STRING"},     {7, "FONTDIR"},       {8, "FONT"},
        {9, "ACCELERATOR"}, {10, "RCDATA"},    {11, "MESSAGETABLE"}, {12, "GROUP_CURSOR"},
        {14, "GROUP_ICON"}, {16, "VERSION"},   {17, "DLGINCLUDE"},   {19, "PLUGPLAY"},
        {20, "VXD"},        {21, "ANICURSOR"}, {22, "ANIICON"},      {23, "HTML"},
        {24, "MANIFEST"},
    };
    if (!r.typeName.empty()) return r.typeName;
    auto found = names.find(r.type);
    return found != names.end() ? found->second : std::to_string(r.type);
}

void RecordPlaces(Reader& file, const PeImage& image, Report& report) {
    Places& places = report.places;
    places.pe = true;
    for (const PeSection& s : image.sections) {
        uint64_t start = std::min<uint64_t>(s.rawOffset, file.Size());
        uint64_t stop = std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, file.Size());
        places.sections.push_back({s.name, start, stop - start});
    }
    uint64_t entry;
    if (image.entryPoint != 0 && image.RvaToOffset(image.entryPoint, 1, entry)) {
        places.hasEntryPoint = true;
        places.entryPoint = entry;
    }
    for (const PeResource& r : image.resources)
        places.resources.push_back({ResourceTypeName(r) + "/" + r.name, r.offset, r.size});
    places.imports = image.imports;
}

// The section the entry point lies in, by its virtual extent.
const PeSection* EntrySection(const PeImage& image) {
    if (image.entryPoint == 0) return nullptr;
    for (const PeSection& s : image.sections) {
        uint32_t extent = std::max(s.virtualSize, s.rawSize);
        if (image.entryPoint >= s.virtualAddress && image.entryPoint - s.virtualAddress < extent)
            return &s;
    }
    return nullptr;
}

// Counted where the file's bytes are held, not in a copy; a sample that
// cannot be read whole is not counted.
double SampleEntropy(Reader& file, const PeSection& s) {
    Histogram counted;
    uint64_t held = s.rawOffset < file.Size() ? file.Size() - s.rawOffset : 0;
    uint64_t size = std::min<uint64_t>({s.rawSize, CODE_SAMPLE, held});
    bool whole = file.Parts(s.rawOffset, size, [&](const uint8_t* bytes, size_t count, uint64_t) {
        counted.Add(bytes, count);
        return true;
    });
    return whole ? counted.BitsPerByte() : Histogram().BitsPerByte();
}

// EFI programs and drivers have no imports by design, and no loader to
// unpack them: they are not judged.
bool Judged(const PeImage& image) {
    uint16_t subsystem = image.subsystem;
    if (subsystem >= pe::IMAGE_SUBSYSTEM_EFI_APPLICATION &&
        subsystem <= pe::IMAGE_SUBSYSTEM_EFI_ROM)
        return false;
    return !(subsystem == pe::IMAGE_SUBSYSTEM_NATIVE && image.imports.empty());
}

PackingEvidence Weigh(Reader& file, const PeImage& image) {
    PackingEvidence evidence;
    evidence.judged = Judged(image);
    evidence.sectionCount = image.sections.size();
    for (const PeSection& s : image.sections)
        if ((s.characteristics & pe::IMAGE_SCN_MEM_EXECUTE) &&
            (s.characteristics & pe::IMAGE_SCN_MEM_WRITE))
            evidence.writableExecutable.push_back(s.name);
    const PeSection* code = EntrySection(image);
    if (!code || !evidence.judged) return evidence;  // no entry point: no loader to judge
    evidence.entryInLastSection = code == &image.sections.back();
    evidence.importsKnown = true;
    evidence.imports = image.imports;
    if (!VerdictPossible(evidence)) return evidence;  // no sign for an entropy to join
    for (const PeSection& s : image.sections) {
        if (s.rawSize == 0) continue;
        SectionEntropy measured{s.name, SampleEntropy(file, s)};
        if (&s == code) evidence.code = measured;
        if (measured.bits > evidence.densest.bits) evidence.densest = measured;
    }
    evidence.codeEntropyKnown = code->rawSize != 0;
    return evidence;
}

}  // namespace

void ReportPacking(Reader& file, const PeImage& image, Report& report) {
    RecordPlaces(file, image, report);
    if (image.IsManaged()) return;  // managed code is never packed this way
    ReportPackingVerdict(Weigh(file, image), report);
}

}  // namespace qvrc
