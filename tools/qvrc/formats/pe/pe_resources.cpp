/*
 * Walks a PE image's resource tree from its root directory and collects where each resource's data
 * lies. ReadResources finds the root and starts WalkDirectory, which recurses into subdirectories
 * and hands leaves to AddData, which appends to image.resources. One Walk is shared by the whole
 * recursion, so its limits and its damage flag hold for the tree, not for a single directory.
 * ResourcesOf filters the collected list afterwards, so it finds nothing until ReadResources has
 * run.
 */
#include "formats/pe/pe_resources.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace qvrc {
namespace {

constexpr int TREE_DEPTH = 3;  // type, name, language
// Per walk: a directory cannot make the scan slow, and the largest of
// Windows' own libraries (thousands of icons and strings) stay well within.
constexpr uint32_t ENTRY_LIMIT = 1 << 16;
constexpr size_t RESULT_LIMIT = 64;  // of each type: the ones the rules and detections read
constexpr uint16_t NAME_LIMIT = 32;  // characters of a resource's own name

struct Walk {
    Reader& file;
    PeImage& image;
    uint64_t root;  // file offset of the root directory
    uint32_t rootSize;
    Report& report;
    // Offsets are never removed, so a directory reached from two parents counts as a loop too.
    std::set<uint32_t> visited;
    std::map<std::pair<uint32_t, std::string>, size_t> held;  // resources of each type
    uint32_t entries = 0;
    bool damaged = false;

    // Only the first damage is reported; the flag then ends the entry loop at each level as the
    // recursion unwinds, while resources already collected stay.
    void Damage(const std::string& what) {
        if (!damaged) report.Problem("resource directory " + what);
        damaged = true;
    }
};

// A name entry's own name (a counted UTF-16 string), or its number.
std::string EntryName(Walk& walk, uint32_t name) {
    if (!(name & pe::IMAGE_RESOURCE_NAME_IS_STRING)) return std::to_string(name);
    // The low 31 bits count from the root, not from the entry: 0x80000010 means root + 0x10.
    uint64_t at = walk.root + (name & ~pe::IMAGE_RESOURCE_NAME_IS_STRING);
    uint16_t length = std::min<uint16_t>(walk.file.U16(at), NAME_LIMIT);
    std::string text;
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t c = walk.file.U16(at + 2 + 2 * uint64_t(i));
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text;
}

void AddData(Walk& walk, uint32_t at, uint32_t type, const std::string& typeName,
             const std::string& name) {
    pe::ResourceDataEntry data;
    uint64_t offset;
    if (at > walk.rootSize || !walk.file.Read(walk.root + at, data))
        return walk.Damage("entry lies outside it");
    uint32_t size = data.size.Value();
    if (!walk.image.RvaToFileOffset(data.offsetToData.Value(), size, walk.file.Size(), offset))
        return walk.Damage("data lies outside the file");
    // Resources past the limit are dropped silently, but their entries have still been checked
    // above.
    if (++walk.held[{type, typeName}] <= RESULT_LIMIT)
        walk.image.resources.push_back({type, typeName, name, offset, size});
}

// The tree below a type: its names (depth 1), their languages (depth 2).
struct Path {
    // Stays 0 for a named type, which typeName then tells apart.
    uint32_t type = 0;
    std::string typeName, name;
};

void WalkDirectory(Walk& walk, uint32_t at, int depth, Path path) {
    if (depth >= TREE_DEPTH) return walk.Damage("nested too deep");
    if (!walk.visited.insert(at).second) return walk.Damage("loops");
    pe::ResourceDirectory directory;
    if (at > walk.rootSize || !walk.file.Read(walk.root + at, directory))
        return walk.Damage("truncated");
    // Widened before adding: two 16-bit counts can sum to 131070.
    uint32_t count =
        uint32_t(directory.numberOfNamedEntries.Value()) + directory.numberOfIdEntries.Value();
    for (uint32_t i = 0; i < count && !walk.damaged; ++i) {
        if (++walk.entries > ENTRY_LIMIT) return walk.Damage("has too many entries");
        pe::ResourceDirectoryEntry entry;
        uint64_t entryAt = uint64_t(at) + sizeof directory + uint64_t(i) * sizeof entry;
        if (!walk.file.Read(walk.root + entryAt, entry)) return walk.Damage("truncated");
        // A fresh copy for each entry, so that one sibling's name does not carry over to the next.
        Path below = path;
        uint32_t id = entry.name.Value();
        if (depth == 0 && (id & pe::IMAGE_RESOURCE_NAME_IS_STRING))
            below = {0, EntryName(walk, id), ""};
        else if (depth == 0)
            below = {id, "", ""};
        // At depth 2 the path stays as it is: the language is not kept, and a name in two
        // languages gives two resources with equal names.
        if (depth == 1) below.name = EntryName(walk, id);
        uint32_t target = entry.offsetToData.Value() & ~pe::IMAGE_RESOURCE_DATA_IS_DIRECTORY;
        if (entry.offsetToData.Value() & pe::IMAGE_RESOURCE_DATA_IS_DIRECTORY)
            WalkDirectory(walk, target, depth + 1, below);
        else
            AddData(walk, target, below.type, below.typeName, below.name);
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
    Walk walk{file, image, root, directory.size, report, {}, {}, 0, false};
    WalkDirectory(walk, 0, 0, {});
}

std::vector<PeResource> ResourcesOf(const PeImage& image, uint32_t type) {
    std::vector<PeResource> of;
    // Named types are stored with type 0, so the number alone would let them match a query for 0.
    for (const PeResource& r : image.resources)
        if (r.type == type && r.typeName.empty()) of.push_back(r);
    return of;
}

}  // namespace qvrc
