// U-Boot's legacy images (uImage): a 64-byte big-endian header, checked by
// its own CRC-32, before the data it describes and checks by another.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/firmware/firmware.h"
#include "formats/shared/crc32.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Names a U-Boot image and describes it from its header, or proves one inside a larger object.
// IdentifyUImage asks only that the header hold, so an image with damaged or missing data is still
// named. ProveUImage also sums the data before it claims a length. Both call HeaderHolds first,
// and must: Kind and Contents index the name tables with the header's bytes and rely on that test
// having refused numbers without a name.
constexpr uint32_t UIMAGE_MAGIC = 0x27051956;
struct UImageHeader {
    Be32 magic, headerCrc, time, size, load, entry, dataCrc;
    uint8_t os, architecture, type, compression;
    char name[32];
};
// The header is read straight into this struct and its CRC runs over the struct's bytes, so
// padding or a moved field would break both.
static_assert(sizeof(UImageHeader) == 64);
static_assert(offsetof(UImageHeader, headerCrc) == 4 && offsetof(UImageHeader, dataCrc) == 24);
static_assert(offsetof(UImageHeader, os) == 28 && offsetof(UImageHeader, name) == 32);

// The names U-Boot's image format gives its numbers; a number beyond them
// is no image it writes.
const char* const OPERATING_SYSTEMS[] = {nullptr,    "OpenBSD",
                                         "NetBSD",   "FreeBSD",
                                         "4.4BSD",   "Linux",
                                         "SVR4",     "Esix",
                                         "Solaris",  "Irix",
                                         "SCO",      "Dell",
                                         "NCR",      "LynxOS",
                                         "VxWorks",  "pSOS",
                                         "QNX",      "U-Boot",
                                         "RTEMS",    "ARTOS",
                                         "Unity",    "INTEGRITY",
                                         "OSE",      "Plan 9",
                                         "OpenRTOS", "ARM Trusted Firmware",
                                         "TEE",      "OpenSBI",
                                         "EFI"};
const char* const ARCHITECTURES[] = {
    nullptr,      "Alpha",   "ARM",      "x86",    "IA-64",   "MIPS",    "MIPS64",
    "PowerPC",    "S/390",   "SuperH",   "SPARC",  "SPARC64", "M68K",    "Nios",
    "MicroBlaze", "Nios II", "Blackfin", "AVR32",  "ST200",   "sandbox", "NDS32",
    "OpenRISC",   "ARM64",   "ARC",      "x86-64", "Xtensa",  "RISC-V"};
// This table may fall short of the numbers in use: HeaderHolds refuses only type 0, and Kind
// writes a type past the end, say 9, as "image of type 9".
const char* const TYPES[] = {nullptr,    "standalone program", "kernel",
                             "RAM disk", "multi-file",         "firmware",
                             "script",   "file system",        "device tree"};
// Zero is a real value here, so slot 0 has a name where the other tables hold null.
const char* const COMPRESSIONS[] = {"uncompressed", "gzip", "bzip2",    "LZMA",
                                    "LZO",          "LZ4",  "Zstandard"};

// Null covers both a number past the table's end and a slot left null, so one test refuses either.
// N comes from the array itself, so a table can grow without a bound to update.
template <size_t N>
const char* Named(const char* const (&names)[N], uint8_t value) {
    return value < N ? names[value] : nullptr;
}

// Known numbers, and the header's CRC-32 over itself with its own field zero.
bool HeaderHolds(const UImageHeader& h) {
    // The cheap tests go first, so the CRC is computed only for a header that already looks right.
    if (h.magic.Value() != UIMAGE_MAGIC || !Named(OPERATING_SYSTEMS, h.os) ||
        !Named(ARCHITECTURES, h.architecture) || !Named(COMPRESSIONS, h.compression) || h.type == 0)
        return false;
    // The field is cleared in a copy, because h must keep the stored CRC for the comparison.
    UImageHeader zeroed = h;
    zeroed.headerCrc = Be32{};
    return Crc32(reinterpret_cast<const uint8_t*>(&zeroed), sizeof zeroed) == h.headerCrc.Value();
}

// "Linux kernel"
std::string Kind(const UImageHeader& h) {
    const char* type = Named(TYPES, h.type);
    // std::string must not be built from null, which HeaderHolds has ruled out for this slot.
    return std::string(OPERATING_SYSTEMS[h.os]) + " " +
           (type ? type : "image of type " + std::to_string(h.type));
}

// "Linux kernel for x86, uncompressed"
std::string Contents(const UImageHeader& h) {
    return Kind(h) + " for " + ARCHITECTURES[h.architecture] + ", " + COMPRESSIONS[h.compression];
}

// False means "not proven": data over the limit, past the end of the file, out of time or with
// another CRC all give it.
bool DataCrcHolds(Reader& file, const UImageHeader& h, const ProofContext& context) {
    constexpr size_t CHUNK = 64 * 1024;
    uint64_t size = h.size.Value();
    if (size > context.dataLimit || !file.Has(sizeof h, size)) return false;
    Crc32Stream crc;
    for (uint64_t at = 0; at < size; at += CHUNK) {
        if (!context.TimeLeft()) return false;
        // The last piece is cut to what is left: 100000 bytes are read as 65536 and then 34464.
        std::vector<uint8_t> bytes =
            file.Block(sizeof h + at, static_cast<size_t>(std::min<uint64_t>(CHUNK, size - at)));
        crc.Add(bytes.data(), bytes.size());
    }
    return crc.Value() == h.dataCrc.Value();
}

}  // namespace

bool IdentifyUImage(Reader& file, Report& report) {
    UImageHeader h;
    if (!file.Read(0, h) || !HeaderHolds(h)) return false;
    std::string name = FieldText(report.texts, h.name, 32);
    report.Add(LineKind::Format, "U-Boot image (uImage)" +
                                     (name.empty() ? "" : ", " + Quoted(name)) + ", " +
                                     Contents(h) + ", " + Plural(h.size.Value(), "byte"));
    // A time of zero counts as not given and adds no line.
    if (uint32_t time = h.time.Value()) report.Add(LineKind::Detail, "made " + UtcTime(time));
    if (!file.Has(sizeof h, h.size.Value()))
        report.Problem("uImage data runs past the end of the file");
    return true;
}

bool ProveUImage(Reader& object, const ProofContext& context, ObjectProof& proof) {
    UImageHeader h;
    if (!object.Read(0, h) || !HeaderHolds(h) || !DataCrcHolds(object, h, context)) return false;
    std::string name = FieldText(TextPolicy::Cut, h.name, 32);
    // The length covers header and data: 1000 bytes of data make 1064. The proof is written only
    // after every check has passed.
    proof = {"uImage", (name.empty() ? "" : Quoted(name) + ", ") + Kind(h), true,
             sizeof h + h.size.Value(), false};
    return true;
}

}  // namespace qvrc
