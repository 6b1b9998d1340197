// What the image asks of the loader to make it harder to exploit, and
// whether its manifest asks for administrator rights.
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "fields/text.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_manifest.h"
#include "formats/pe/pe_resources.h"

namespace qvrc {
namespace {

constexpr size_t MANIFEST_LIMIT = 16 * 1024;
constexpr uint32_t SE_HANDLER_SIZE = 4;  // each handler's RVA

struct LoadConfig {
    bool present = false;
    uint32_t size = 0;
    uint32_t seHandlerTable = 0, seHandlerCount = 0, guardFlags = 0;
};

// A field counts when the record's size covers it and its address maps,
// as the loader reads it.
template <typename Record>
void ReadFields(Reader& file, const PeImage& image, uint32_t rva, uint64_t at, LoadConfig& config) {
    Record record;
    file.ReadZeroFilled(at, record);
    config.size = record.size.Value();
    auto field = [&](auto value, size_t offset) {
        return offset + 4 <= config.size && image.RvaToOffset(rva + uint32_t(offset), 4, at)
                   ? static_cast<uint32_t>(value)
                   : 0u;
    };
    if constexpr (std::is_same_v<Record, pe::LoadConfig32>) {
        config.seHandlerTable =
            field(record.seHandlerTable.Value(), offsetof(Record, seHandlerTable));
        config.seHandlerCount =
            field(record.seHandlerCount.Value(), offsetof(Record, seHandlerCount));
    }
    config.guardFlags = field(record.guardFlags.Value(), offsetof(Record, guardFlags));
}

LoadConfig ReadLoadConfig(Reader& file, const PeImage& image) {
    LoadConfig config;
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    uint64_t at;
    if (directory.virtualAddress == 0 || !image.RvaToOffset(directory.virtualAddress, 4, at))
        return config;
    config.present = true;
    if (image.plus)
        ReadFields<pe::LoadConfig64>(file, image, directory.virtualAddress, at, config);
    else
        ReadFields<pe::LoadConfig32>(file, image, directory.virtualAddress, at, config);
    return config;
}

// A manifest's text: UTF-8 as most tools write it, or UTF-16 (with its
// byte order mark) as some do, its ASCII kept.
std::string ManifestText(const std::vector<uint8_t>& bytes) {
    bool utf16 = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (!utf16) return std::string(bytes.begin(), bytes.end());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? static_cast<char>(bytes[i]) : '?';
    return text;
}

// The requestedExecutionLevel element's level, as the manifest names it.
bool AsksForAdministrator(Reader& file, const PeImage& image) {
    for (const PeResource& manifest : ResourcesOf(image, pe::RT_MANIFEST)) {
        std::string text = ManifestText(
            file.Block(manifest.offset, std::min<size_t>(manifest.size, MANIFEST_LIMIT)));
        if (RequestedExecutionLevel(text) == "requireAdministrator") return true;
    }
    return false;
}

std::string Flag(bool on, const std::string& name) { return on ? name : "no " + name; }

// "SafeSEH (75 handlers)", the count only when its table (an address
// each) lies in the image's data: a count the file cannot hold is a problem.
std::string SafeSeh(const PeImage& image, const LoadConfig& config, Report& report) {
    uint64_t rva = config.seHandlerTable - image.imageBase;
    uint64_t bytes = uint64_t(config.seHandlerCount) * SE_HANDLER_SIZE;
    uint64_t at;
    if (config.seHandlerTable >= image.imageBase && rva <= UINT32_MAX && bytes <= UINT32_MAX &&
        image.RvaToOffset(static_cast<uint32_t>(rva), static_cast<uint32_t>(bytes), at))
        return "SafeSEH (" + Plural(config.seHandlerCount, "handler") + ")";
    report.Problem("SafeSEH handler count " + std::to_string(config.seHandlerCount) +
                   " does not fit the file (table at " + Hex(config.seHandlerTable) + ")");
    return "SafeSEH";
}

}  // namespace

void ReportHardening(Reader& file, const PeImage& image, Report& report) {
    if (!image.hasWindowsFields) return;
    uint16_t flags = image.dllCharacteristics;
    std::vector<std::string> parts;
    bool aslr = flags & pe::IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE;
    std::string aslrText = Flag(aslr, "ASLR");
    if (aslr && image.plus && (flags & pe::IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA))
        aslrText += " (high-entropy VA)";
    parts.push_back(aslrText);
    parts.push_back(Flag(flags & pe::IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "DEP"));
    LoadConfig config = ReadLoadConfig(file, image);
    parts.push_back(Flag((flags & pe::IMAGE_DLLCHARACTERISTICS_GUARD_CF) &&
                             (config.guardFlags & pe::IMAGE_GUARD_CF_INSTRUMENTED),
                         "CFG"));
    if (!image.plus) {
        if (flags & pe::IMAGE_DLLCHARACTERISTICS_NO_SEH)
            parts.push_back("no SEH");
        else
            parts.push_back(config.seHandlerTable != 0 ? SafeSeh(image, config, report)
                                                       : "no SafeSEH");
    }
    if (AsksForAdministrator(file, image))
        parts.push_back("manifest asks for administrator rights");
    report.Add(LineKind::Hardening, JoinLimited(report.texts, parts, 100, ", "));
}

}  // namespace qvrc
