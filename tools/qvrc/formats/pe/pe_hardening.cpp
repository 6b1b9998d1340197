// What the image asks of the loader to make it harder to exploit, and
// whether its manifest asks for administrator rights.
#include <string>
#include <vector>

#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_resources.h"

namespace qvrc {
namespace {

constexpr size_t MANIFEST_LIMIT = 16 * 1024;

struct LoadConfig {
    bool present = false;
    uint32_t size = 0;
    uint32_t seHandlerTable = 0, seHandlerCount = 0, guardFlags = 0;
};

LoadConfig ReadLoadConfig(Reader& file, const PeImage& image) {
    LoadConfig config;
    pe::DataDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    uint64_t at;
    if (directory.virtualAddress == 0 || !image.RvaToOffset(directory.virtualAddress, 4, at))
        return config;
    config.present = true;
    config.size = file.U32(at);
    auto field = [&](uint32_t offset) {
        return offset + 4 <= config.size && image.RvaToOffset(directory.virtualAddress + offset, 4, at)
                   ? file.U32(at) : 0u;
    };
    if (image.plus) {
        config.guardFlags = field(pe::LOAD_CONFIG64_GUARD_FLAGS);
    } else {
        config.seHandlerTable = field(pe::LOAD_CONFIG32_SE_HANDLER_TABLE);
        config.seHandlerCount = field(pe::LOAD_CONFIG32_SE_HANDLER_COUNT);
        config.guardFlags = field(pe::LOAD_CONFIG32_GUARD_FLAGS);
    }
    return config;
}

bool AsksForAdministrator(Reader& file, const PeImage& image) {
    for (const PeResource& manifest : ResourcesOf(image, pe::RT_MANIFEST)) {
        std::vector<uint8_t> bytes = file.Block(manifest.offset, std::min<size_t>(manifest.size, MANIFEST_LIMIT));
        std::string text(bytes.begin(), bytes.end());
        if (text.find("\"requireAdministrator\"") != std::string::npos ||
            text.find("'requireAdministrator'") != std::string::npos)
            return true;
    }
    return false;
}

std::string Flag(bool on, const std::string& name) { return on ? name : "no " + name; }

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
            parts.push_back(config.seHandlerTable != 0
                                ? "SafeSEH (" + Plural(config.seHandlerCount, "handler") + ")"
                                : "no SafeSEH");
    }
    if (AsksForAdministrator(file, image)) parts.push_back("manifest asks for administrator rights");
    report.Add(LineKind::Hardening, JoinLimited(parts, 100, ", "));
}

}  // namespace qvrc
