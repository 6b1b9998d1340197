// Windows XML event logs (EVTX): the version, how many chunks of records
// the header counts (each chunk checked to be in the file), the next record
// number, and whether the log was left dirty or full; the header's CRC-32
// checked.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/shared/crc32.h"
#include "formats/windows_data/windows_data.h"
#include "read/layout.h"
#include "report/report.h"

namespace qvrc {
namespace {

struct EvtxHeader {
    char signature[8];  // "ElfFile\0"
    Le64 firstChunk, lastChunk, nextRecord;
    Le32 headerSize;
    Le16 minor, major, blockSize, chunkCount;
    uint8_t unknown[76];
    Le32 flags, checksum;
};
static_assert(sizeof(EvtxHeader) == 128 && offsetof(EvtxHeader, chunkCount) == 42);
constexpr size_t EVTX_CHECKED = offsetof(EvtxHeader, flags);  // the CRC covers what precedes it
constexpr uint64_t EVTX_HEADER_BLOCK = 4096, EVTX_CHUNK_SIZE = 65536;
constexpr uint16_t EVTX_MAJOR = 3;
constexpr uint32_t EVTX_DIRTY = 0x1, EVTX_FULL = 0x2;

}  // namespace

bool IdentifyEventLog(Reader& file, Report& report) {
    EvtxHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "ElfFile\0") ||
        h.major.Value() != EVTX_MAJOR)
        return false;
    uint64_t chunks = h.chunkCount.Value();
    bool fits = EVTX_HEADER_BLOCK + chunks * EVTX_CHUNK_SIZE <= file.Size();
    report.Add(LineKind::Format, "Windows XML event log (EVTX " + std::to_string(h.major.Value()) +
                                     "." + std::to_string(h.minor.Value()) + ")" +
                                     (fits ? ", " + Plural(chunks, "chunk") : "") +
                                     ", next record " + std::to_string(h.nextRecord.Value()));
    uint32_t flags = h.flags.Value();
    if (flags & (EVTX_DIRTY | EVTX_FULL))
        report.Add(LineKind::Detail, std::string("state: ") + (flags & EVTX_DIRTY ? "dirty" : "") +
                                         (flags & EVTX_DIRTY && flags & EVTX_FULL ? ", " : "") +
                                         (flags & EVTX_FULL ? "full" : ""));
    uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(&h), EVTX_CHECKED);
    if (crc != h.checksum.Value())
        report.Problem("EVTX header checksum " + Hex(h.checksum.Value()) +
                       " does not match its bytes (" + Hex(crc) + ")");
    if (!fits)
        report.Problem("EVTX header counts " + Plural(chunks, "chunk") +
                       " of 64 KiB, more than the file's " + std::to_string(file.Size()) +
                       " bytes hold (truncated?)");
    else if (chunks != 0 && !file.Matches(EVTX_HEADER_BLOCK, "ElfChnk\0"))
        report.Problem("EVTX first chunk lacks its \"ElfChnk\" mark");
    return true;
}

}  // namespace qvrc
