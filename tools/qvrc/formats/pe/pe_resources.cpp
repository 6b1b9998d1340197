#include "formats/pe/pe_resources.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace qvrc {
namespace {

constexpr int TREE_DEPTH = 3;           // type, name, language
constexpr uint32_t ENTRY_LIMIT = 1024;  // per walk: a directory cannot make the scan slow
constexpr size_t RESULT_LIMIT = 4;      // of each type
constexpr uint16_t NAME_LIMIT = 32;     // characters of a resource's own name
constexpr uint32_t WANTED[] = {pe::RT_RCDATA, pe::RT_VERSION, pe::RT_MANIFEST};

struct Walk {
    Reader& file;
    PeImage& image;
    uint64_t root;  // file offset of the root directory
    uint32_t rootSize;
    Report& report;
    std::set<uint32_t> visited;
    uint32_t entries = 0;
    bool damaged = false;

    void Damage(const std::string& what) {
        if (!damaged) report.Problem("resource directory " + what);
        damaged = true;
    }
};

// A name entry's own name (a counted UTF-16 string), or its number.
std::string EntryName(Walk& walk, uint32_t name) {
    if (!(name & pe::IMAGE_RESOURCE_NAME_IS_STRING)) return std::to_string(name);
    uint64_t at = walk.root + (name & ~pe::IMAGE_RESOURCE_NAME_IS_STRING);
    uint16_t length = std::min<uint16_t>(walk.file.U16(at), NAME_LIMIT);
    std::string text;
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t c = walk.file.U16(at + 2 + 2 * uint64_t(i));
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

void AddData(Walk& walk, uint32_t at, uint32_t type, const std::string& name) {
    pe::ResourceDataEntry data;
    uint64_t offset;
    if (at > walk.rootSize || !walk.file.Read(walk.root + at, data))
        return walk.Damage("entry lies outside it");
    uint32_t size = data.size.Value();
    if (!walk.image.RvaToFileOffset(data.offsetToData.Value(), size, walk.file.Size(), offset))
        return walk.Damage("data lies outside the file");
    if (ResourcesOf(walk.image, type).size() < RESULT_LIMIT)
        walk.image.resources.push_back({type, name, offset, size});
}

void WalkDirectory(Walk& walk, uint32_t at, int depth, uint32_t type, const std::string& name) {
    if (depth >= TREE_DEPTH) return walk.Damage("nested too deep");
    if (!walk.visited.insert(at).second) return walk.Damage("loops");
    pe::ResourceDirectory directory;
    if (at > walk.rootSize || !walk.file.Read(walk.root + at, directory))
        return walk.Damage("truncated");
    uint32_t count =
        uint32_t(directory.numberOfNamedEntries.Value()) + directory.numberOfIdEntries.Value();
    for (uint32_t i = 0; i < count && !walk.damaged; ++i) {
        if (++walk.entries > ENTRY_LIMIT) return walk.Damage("has too many entries");
        pe::ResourceDirectoryEntry entry;
        uint64_t entryAt = uint64_t(at) + sizeof directory + uint64_t(i) * sizeof entry;
        if (!walk.file.Read(walk.root + entryAt, entry)) return walk.Damage("truncated");
        if (depth == 0) {
            type = entry.name.Value();
            if (std::find(std::begin(WANTED), std::end(WANTED), type) == std::end(WANTED)) continue;
        }
        std::string named = depth == 1 ? EntryName(walk, entry.name.Value()) : name;
        uint32_t target = entry.offsetToData.Value() & ~pe::IMAGE_RESOURCE_DATA_IS_DIRECTORY;
        if (entry.offsetToData.Value() & pe::IMAGE_RESOURCE_DATA_IS_DIRECTORY)
            WalkDirectory(walk, target, depth + 1, type, named);
        else
            AddData(walk, target, type, named);
    }
}

}  // namespace

void ReadResources(Reader& file, PeImage& image, Report& report) {
    PeDirectory directory = image.Directory(pe::IMAGE_DIRECTORY_ENTRY_RESOURCE);
    uint64_t root;
    if (directory.virtualAddress == 0 || directory.size == 0) return;
    if (!image.RvaToFileOffset(directory.virtualAddress, sizeof(pe::ResourceDirectory), file.Size(),
                               root)) {
        report.Problem("resource directory lies outside the file");
        return;
    }
    Walk walk{file, image, root, directory.size, report, {}, 0, false};
    WalkDirectory(walk, 0, 0, 0, "");
}

std::vector<PeResource> ResourcesOf(const PeImage& image, uint32_t type) {
    std::vector<PeResource> of;
    for (const PeResource& r : image.resources)
        if (r.type == type) of.push_back(r);
    return of;
}

}  // namespace qvrc
