// Keyman compiled keyboards (.kmx): a header of counts and offsets, the
// stores (UTF-16 strings, the system ones naming the keyboard and the
// compiler) and the groups of rules; from file version 17.0 a KMX+ section
// of the newer keyboard data follows.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises a compiled keyboard by its mark, a plausible version, and store and group tables that
// lie within the file, then reports one line about it. The identifying function runs these checks
// before anything else, because the store reader walks the table without testing its reads. Three
// system stores supply the name and versions; the group table is only counted. A linked KMX+
// section that fails its check adds a problem to the report but does not undo the identification.
constexpr char KMX_MAGIC[] = "KXTS";
struct KmxHeader {
    char magic[4];
    Le32 fileVersion, checksum, keyboardId, registered, version;
    Le32 storeCount, groupCount, storeOffset, groupOffset;
    Le32 startGroup[2];
    Le32 flags, hotKey, bitmapOffset, bitmapSize;
};
struct KmxPlusLink {  // after the header from file version 17.0
    Le32 offset, size;
};
struct KmxStore {
    Le32 systemId, nameOffset, textOffset;
};
constexpr uint64_t KMX_GROUP_SIZE = 24;  // name, keys, match, no-match, key count, using keys
// These structs are read straight over the file's bytes, so a field added, resized or moved would
// shift every later value.
static_assert(sizeof(KmxHeader) == 64 && offsetof(KmxHeader, storeOffset) == 32);
static_assert(sizeof(KmxPlusLink) == 8 && sizeof(KmxStore) == 12);
constexpr uint32_t KMX_PLUS_VERSION = 0x1100;
constexpr uint32_t VERSION_MAJOR_LEAST = 3, VERSION_MAJOR_MOST = 0x40, VERSION_MINOR_MOST = 0x0F;
constexpr char KMX_PLUS_MAGIC[] = "sect";
// The system stores read here.
constexpr uint32_t STORE_NAME = 7, STORE_COMPILED_VERSION = 20, STORE_KEYBOARD_VERSION = 36;
constexpr uint32_t STORE_LIMIT = 100000;
constexpr size_t STORE_TEXT_LIMIT = 256;

struct SystemStores {
    std::string name, compiledVersion, keyboardVersion;
};

// Relies on the caller having checked that the whole store table lies in the file, as the result
// of each read is ignored.
SystemStores ReadStores(Reader& file, TextPolicy texts, const KmxHeader& header) {
    SystemStores stores;
    uint32_t count = header.storeCount.Value(), at = header.storeOffset.Value();
    // Stores past the limit are not searched, though the report still gives the header's full
    // count.
    for (uint32_t i = 0; i < count && i < STORE_LIMIT; ++i) {
        KmxStore store;
        file.Read(at + uint64_t(i) * sizeof store, store);
        uint32_t id = store.systemId.Value();
        std::string* wanted = id == STORE_NAME               ? &stores.name
                              : id == STORE_COMPILED_VERSION ? &stores.compiledVersion
                              : id == STORE_KEYBOARD_VERSION ? &stores.keyboardVersion
                                                             : nullptr;
        // The first store that yields text wins, and later ones with the same id are ignored. An
        // offset at or past the end of the file leaves the string empty, which drops that part
        // from the report.
        if (wanted && wanted->empty() && store.textOffset.Value() < file.Size())
            *wanted = Utf16Text(texts, file, store.textOffset.Value(), STORE_TEXT_LIMIT, false, 60);
    }
    return stores;
}

// The major number is in the bits above the low byte, so 0x1100 gives "17.0".
std::string VersionText(uint32_t version) {
    return std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
}

// The KMX+ section, when the header links one, lies within the file and
// starts with its mark.
enum class KmxPlus { None, Held, Broken };
KmxPlus KmxPlusSection(Reader& file, const KmxHeader& header) {
    KmxPlusLink link;
    // The link sits directly behind the 64-byte header. An older version, a file too short for the
    // link and a zero offset all count as having no section, not as a broken one.
    if (header.fileVersion.Value() < KMX_PLUS_VERSION || !file.Read(sizeof header, link) ||
        link.offset.Value() == 0)
        return KmxPlus::None;
    return file.Has(link.offset.Value(), link.size.Value()) &&
                   file.Matches(link.offset.Value(), KMX_PLUS_MAGIC)
               ? KmxPlus::Held
               : KmxPlus::Broken;
}

}  // namespace

bool IdentifyKeymanKeyboard(Reader& file, Report& report) {
    KmxHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, KMX_MAGIC)) return false;
    uint32_t version = header.fileVersion.Value();
    uint32_t stores = header.storeCount.Value(), groups = header.groupCount.Value();
    // The shift keeps all the upper bits, so a stray high byte fails too: 0x00010600 gives a major
    // of 262, above the limit of 64.
    if (version >> 8 < VERSION_MAJOR_LEAST || version >> 8 > VERSION_MAJOR_MOST ||
        (version & 0xFF) > VERSION_MINOR_MOST ||
        !file.Holds(header.storeOffset.Value(), stores, sizeof(KmxStore)) ||
        !file.Holds(header.groupOffset.Value(), groups, KMX_GROUP_SIZE))
        return false;
    SystemStores named = ReadStores(file, report.texts, header);
    std::string line = "Keyman keyboard (KMX), file version " + VersionText(version);
    if (!named.name.empty()) line += ", " + Quoted(named.name);
    if (!named.keyboardVersion.empty()) line += ", keyboard version " + named.keyboardVersion;
    line += ", " + Plural(stores, "store") + ", " + Plural(groups, "group");
    KmxPlus plus = KmxPlusSection(file, header);
    if (plus == KmxPlus::Held) line += ", with KMX+ data";
    report.Add(LineKind::Format, line);
    if (!named.compiledVersion.empty())
        report.Add(LineKind::Creator, "Keyman compiler " + named.compiledVersion);
    if (plus == KmxPlus::Broken)
        report.Problem("KMX+ section linked from the header is not in the file");
    return true;
}

}  // namespace qvrc
