// The shared MIME-info database's cache (mime.cache): its version and how
// many aliases it holds.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The header: the version, then the offsets of the cache's nine lists.
struct MimeCacheHeader {
    Be16 major, minor;
    Be32 aliases, parents, literals, suffixTree, globs, magic, namespaces, icons, genericIcons;
};
static_assert(sizeof(MimeCacheHeader) == 40);
constexpr uint16_t MIME_CACHE_MAJOR = 1;
constexpr uint64_t ALIAS_ENTRY = 8, GLOB_ENTRY = 12;  // pairs of offsets; offsets and a weight

bool ListCount(Reader& file, uint64_t at, uint64_t entry, uint64_t& count) {
    Be32 n;
    if (at < sizeof(MimeCacheHeader) || !file.Read(at, n)) return false;
    count = n.Value();
    return file.Has(at + sizeof n, count * entry);
}

}  // namespace

// Four bytes of version are weak: every list must lie in the file, and the
// alias and glob lists must hold what their counts say.
bool IdentifyMimeCache(Reader& file, Report& report) {
    MimeCacheHeader h;
    if (!file.Read(0, h) || h.major.Value() != MIME_CACHE_MAJOR) return false;
    const Be32* lists[] = {&h.aliases, &h.parents,    &h.literals, &h.suffixTree,  &h.globs,
                           &h.magic,   &h.namespaces, &h.icons,    &h.genericIcons};
    for (const Be32* list : lists)
        if (list->Value() < sizeof h || list->Value() >= file.Size()) return false;
    uint64_t aliases = 0, globs = 0;  // the glob list holds only globs no suffix rule covers
    if (!ListCount(file, h.aliases.Value(), ALIAS_ENTRY, aliases) ||
        !ListCount(file, h.globs.Value(), GLOB_ENTRY, globs))
        return false;
    report.Add(LineKind::Format,
               "shared MIME-info database cache, version " + std::to_string(h.major.Value()) + "." +
                   std::to_string(h.minor.Value()) + ", " + Plural(aliases, "alias"));
    return true;
}

}  // namespace qvrc
