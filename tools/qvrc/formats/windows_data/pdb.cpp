// MSVC program databases: the multi-stream files (MSF) of version 2.00 and
// 7.00, by their page size and count; for 7.00 the PDB stream's version,
// signature, age and GUID (the GUID and age a program's debug record names)
// when the stream directory can be followed.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/windows_data/windows_data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

const char MSF2_MAGIC[] = "Microsoft C/C++ program database 2.00\r\n\x1AJG\0\0";
const char MSF7_MAGIC[] =
    "Microsoft C/C++ MSF 7.00\r\n\x1A"
    "DS\0\0\0";

struct Msf2Header {
    char magic[44];
    Le32 pageSize;
    Le16 freePageMap, pageCount;
    Le32 streamTableSize, streamTablePages;  // the latter unused on disk
};
static_assert(sizeof(Msf2Header) == 60 && offsetof(Msf2Header, pageCount) == 50);

struct Msf7Header {
    char magic[32];
    Le32 blockSize, freeBlockMap, blockCount, directorySize, unknown, blockMapBlock;
};
static_assert(sizeof(Msf7Header) == 56 && offsetof(Msf7Header, blockMapBlock) == 52);

// Stream 1: the PDB stream's header.
struct PdbInfoHeader {
    Le32 version, signature, age;
    uint8_t guid[16];
};
static_assert(sizeof(PdbInfoHeader) == 28);
constexpr uint32_t PDB_STREAM = 1;
constexpr uint32_t NIL_STREAM_SIZE = 0xFFFFFFFF;
constexpr uint32_t STREAM_LIMIT = 1 << 20;  // more than any linker writes

bool ValidPageSize(uint32_t size) {
    for (uint32_t valid = 512; valid <= 32768; valid *= 2)
        if (size == valid) return true;
    return false;
}

std::string PagesText(uint64_t count, uint32_t size) {
    return std::to_string(count) + " pages of " + std::to_string(size) + " bytes";
}

// The first line with the page count, or, when the file cannot hold the
// pages the header counts (a cut), without it and with a problem.
void ReportPages(const char* version, uint64_t count, uint32_t size, uint64_t fileSize,
                 Report& report) {
    std::string line = std::string("MSVC program database (PDB, MSF ") + version + ")";
    if (count * size <= fileSize)
        return report.Add(LineKind::Format, line + ", " + PagesText(count, size));
    report.Add(LineKind::Format, line);
    report.Problem("MSF header counts " + PagesText(count, size) + ", more than the file's " +
                   std::to_string(fileSize) + " bytes (truncated?)");
}

// A stream of a 7.00 file: its blocks, each checked to lie in the file.
class MsfStream {
public:
    MsfStream(Reader& file, uint32_t blockSize) : file_(file), blockSize_(blockSize) {}
    bool AddBlock(uint32_t block) {
        if (!file_.Has(uint64_t(block) * blockSize_, blockSize_)) return false;
        blocks_.push_back(block);
        return true;
    }
    // The 32-bit value at `offset` into the stream.
    bool U32(uint64_t offset, uint32_t& value) {
        uint64_t index = offset / blockSize_;
        if (index >= blocks_.size() || offset % blockSize_ > blockSize_ - 4) return false;
        Le32 field;
        if (!file_.Read(uint64_t(blocks_[index]) * blockSize_ + offset % blockSize_, field))
            return false;
        value = field.Value();
        return true;
    }
    uint64_t FileOffset(uint64_t offset) const {
        return uint64_t(blocks_[offset / blockSize_]) * blockSize_ + offset % blockSize_;
    }
    size_t BlockCount() const { return blocks_.size(); }

private:
    Reader& file_;
    uint32_t blockSize_;
    std::vector<uint32_t> blocks_;
};

uint64_t BlocksFor(uint64_t bytes, uint32_t blockSize) {
    return bytes == NIL_STREAM_SIZE ? 0 : (bytes + blockSize - 1) / blockSize;
}

// The stream directory: its blocks are listed in the block map's block.
bool ReadDirectory(Reader& file, const Msf7Header& h, MsfStream& directory) {
    uint32_t size = h.blockSize.Value();
    uint64_t blocks = BlocksFor(h.directorySize.Value(), size);
    if (blocks == 0 || blocks * 4 > size) return false;
    for (uint64_t i = 0; i < blocks; ++i) {
        Le32 block;
        if (!file.Read(uint64_t(h.blockMapBlock.Value()) * size + i * 4, block) ||
            !directory.AddBlock(block.Value()))
            return false;
    }
    return true;
}

// The PDB stream's blocks, found behind the directory's stream sizes and
// the blocks of the streams before it.
bool FindPdbStream(MsfStream& directory, uint32_t blockSize, MsfStream& stream) {
    uint32_t streams = 0, size0 = 0, size1 = 0;
    if (!directory.U32(0, streams) || streams <= PDB_STREAM || streams > STREAM_LIMIT ||
        !directory.U32(4, size0) || !directory.U32(8, size1))
        return false;
    uint64_t at = 4 + uint64_t(streams) * 4 + BlocksFor(size0, blockSize) * 4;
    uint64_t count = BlocksFor(size1, blockSize);
    if (size1 < sizeof(PdbInfoHeader) || count == 0) return false;
    uint32_t block = 0;
    return directory.U32(at, block) && stream.AddBlock(block);
}

std::string PdbStreamLine(Reader& file, MsfStream& stream) {
    PdbInfoHeader info;
    if (!file.Read(stream.FileOffset(0), info)) return "";
    return "GUID {" + GuidText(info.guid) + "}, age " + std::to_string(info.age.Value()) +
           " (PDB stream version " + std::to_string(info.version.Value()) + ", signature " +
           Hex(info.signature.Value()) + ")";
}

bool IdentifyMsf7(Reader& file, Report& report) {
    Msf7Header h;
    if (!file.Read(0, h) || !HasSignature(h.magic, MSF7_MAGIC)) return false;
    uint32_t size = h.blockSize.Value();
    if (!ValidPageSize(size)) {
        report.Add(LineKind::Format, "MSVC program database (PDB, MSF 7.00)");
        report.Problem("MSF page size " + std::to_string(size) + " is not a power of two from 512");
        return true;
    }
    ReportPages("7.00", h.blockCount.Value(), size, file.Size(), report);
    MsfStream directory(file, size), pdb(file, size);
    if (!ReadDirectory(file, h, directory) || !FindPdbStream(directory, size, pdb)) {
        report.Problem("MSF stream directory cannot be followed to the PDB stream");
        return true;
    }
    std::string line = PdbStreamLine(file, pdb);
    if (!line.empty()) report.Add(LineKind::Detail, line);
    return true;
}

bool IdentifyMsf2(Reader& file, Report& report) {
    Msf2Header h;
    if (!file.Read(0, h) || !HasSignature(h.magic, MSF2_MAGIC)) return false;
    uint32_t size = h.pageSize.Value();
    if (ValidPageSize(size))
        return ReportPages("2.00", h.pageCount.Value(), size, file.Size(), report), true;
    report.Add(LineKind::Format, "MSVC program database (PDB, MSF 2.00)");
    report.Problem("MSF page size " + std::to_string(size) + " is not a power of two from 512");
    return true;
}

}  // namespace

bool IdentifyPdb(Reader& file, Report& report) {
    return IdentifyMsf7(file, report) || IdentifyMsf2(file, report);
}

}  // namespace qvrc
