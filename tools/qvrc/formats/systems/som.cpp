// HP-UX SOM objects and programs (PA-RISC): a system id, a magic of the
// file's role and a version id of the header, then the header's checksum.
#include <cstddef>
#include <cstring>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/systems/systems.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises an SOM file from its first 128 bytes alone. IdentifySom reads them into SomHeader and
// looks up the processor, role and version; one unknown value, or a file too short for the header,
// ends it with nothing reported. Past that point the file counts as identified, so a bad checksum
// or length adds a problem and the answer stays true.
struct SomHeader {
    Be16 systemId, magic;
    Be32 versionId;
    Be32 seconds, nanoseconds;
    Be32 entrySpace, entrySubspace, entryOffset;
    Be32 auxiliaryLocation, auxiliarySize, length, presumedDp;
    Be32 spaceLocation, spaces, subspaceLocation, subspaces;
    Be32 loaderFixupLocation, loaderFixups, spaceStrings, spaceStringsSize;
    Be32 initArrayLocation, initArrays, compilerLocation, compilers;
    Be32 symbolLocation, symbols, fixupLocation, fixups;
    Be32 symbolStrings, symbolStringsSize, unloadableLocation, unloadableSize;
    Be32 checksum;  // the words before it XORed
};
// The struct is laid straight over file bytes, so a lost or resized field would shift the ones
// after it; the two offsets catch mistakes that cancel out in the total size.
static_assert(sizeof(SomHeader) == 128 && offsetof(SomHeader, length) == 36);
static_assert(offsetof(SomHeader, symbols) == 96);

constexpr uint32_t VERSION_ID = 85082112, NEW_VERSION_ID = 87102412;

// Null means an id outside the table, which IdentifySom takes as no SOM file at all, so a
// processor missing here keeps its files from being recognised.
const char* Processor(uint16_t id) {
    switch (id) {
        case 0x20B:
            return "PA-RISC 1.0";
        case 0x210:
            return "PA-RISC 1.1";
        case 0x211:
            return "PA-RISC 1.2";
        case 0x214:
            return "PA-RISC 2.0";
        default:
            return nullptr;
    }
}

const char* Role(uint16_t magic) {
    switch (magic) {
        case 0x106:
            return "relocatable object";
        case 0x107:
            return "executable";
        case 0x108:
            return "shared executable";
        case 0x10B:
            return "demand-loaded executable";
        case 0x10D:
            return "dynamic load library";
        case 0x10E:
            return "shared library";
        default:
            return nullptr;
    }
}

// The header's words, its checksum among them, XOR to zero.
bool ChecksumHolds(const SomHeader& h) {
    Be32 words[sizeof h / sizeof(Be32)];
    static_assert(sizeof words == sizeof h);
    std::memcpy(words, &h, sizeof h);
    uint32_t sum = 0;
    // The stored checksum is the XOR of the other 31 words, so folding it in too cancels them:
    // words 5 and 3 store 6, and 5 ^ 3 ^ 6 is 0.
    for (const Be32& word : words) sum ^= word.Value();
    return sum == 0;
}

}  // namespace

bool IdentifySom(Reader& file, Report& report) {
    SomHeader h;
    if (!file.Read(0, h)) return false;
    const char* processor = Processor(h.systemId.Value());
    const char* role = Role(h.magic.Value());
    uint32_t version = h.versionId.Value();
    if (!processor || !role || (version != VERSION_ID && version != NEW_VERSION_ID)) return false;
    report.Add(LineKind::Format, std::string("HP-UX SOM ") + role + " for " + processor + ", " +
                                     Plural(h.spaces.Value(), "space") + ", " +
                                     Plural(h.subspaces.Value(), "subspace"));
    if (!ChecksumHolds(h))
        report.Problem("header checksum " + Hex(h.checksum.Value()) + " does not hold");
    // Only a length beyond the file is a problem; bytes after the stated length are accepted.
    if (h.length.Value() > file.Size())
        report.Problem("header gives a length of " + Plural(h.length.Value(), "byte") +
                       ", more than the file holds");
    return true;
}

}  // namespace qvrc
