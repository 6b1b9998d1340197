// Proofs of ZIP, 7-Zip, RAR, cabinets, gzip and xz found inside another
// file: each by what its own readers check first, a header's checksum or a
// directory that agrees with its entries, and its end by its structure.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/archives/archive_layouts.h"
#include "formats/archives/archives.h"
#include "formats/shared/crc32.h"
#include "formats/shared/inflate.h"

namespace qvrc {
namespace {

// What a ZIP's readers accept in a local header: the versions and methods
// of its application note, a name of sane length.
constexpr uint8_t ZIP_VERSION_MAX = 63;
constexpr uint16_t ZIP_METHODS[] = {0, 1, 6, 8, 9, 12, 14, 19, 93, 95, 96, 97, 98, 99};
constexpr uint16_t ZIP_NAME_MAX = 1024;
constexpr size_t ZIP_END_TRIED = 64;  // end records tried after the first local header
constexpr uint64_t ZIP_END_SEARCH = sizeof(ZipEndRecord) + 65535;
constexpr uint32_t ZIP_ENTRIES_WALKED = 1000000;

bool PlausibleLocalHeader(const ZipLocalHeader& header) {
    uint16_t method = header.method.Value(), name = header.nameLength.Value();
    return (header.versionNeeded.Value() & 0xFF) <= ZIP_VERSION_MAX &&
           std::find(std::begin(ZIP_METHODS), std::end(ZIP_METHODS), method) !=
               std::end(ZIP_METHODS) &&
           name >= 1 && name <= ZIP_NAME_MAX;
}

// A ZIP's central directory as its end record places it.
struct ZipEnd {
    uint64_t record = 0;                                     // the end record, in the object
    uint64_t entries = 0, directory = 0, directorySize = 0;  // the directory as stored
    uint64_t directoryEnd = 0;  // where the directory ends: the end record, or ZIP64's
};

bool ReadZipEnd(Reader& object, uint64_t at, ZipEnd& end) {
    ZipEndRecord record;
    if (!object.Read(at, record) || !object.Matches(at, ZIP_END_SIGNATURE)) return false;
    end = {at, record.entries.Value(), record.directoryOffset.Value(), record.directorySize.Value(),
           at};
    Zip64Locator locator;
    Zip64EndRecord zip64;
    uint64_t zip64At = at - sizeof locator - sizeof zip64;
    if (at >= sizeof locator + sizeof zip64 && object.Read(at - sizeof locator, locator) &&
        object.Matches(at - sizeof locator, ZIP64_LOCATOR_SIGNATURE) &&
        object.Read(zip64At, zip64) && object.Matches(zip64At, ZIP64_END_SIGNATURE))
        end = {at, zip64.entries.Value(), zip64.directoryOffset.Value(),
               zip64.directorySize.Value(), zip64At};
    return true;
}

// The directory lies right before the end record and walks exactly to it,
// and its lowest local header, moved by the same amount as the directory,
// is the object's first byte. `shift` is that amount: the object's offset
// in the file when the offsets count from the file's first byte, else 0.
bool DirectoryAgrees(Reader& object, const ZipEnd& end, int64_t& shift, uint64_t& entries) {
    if (end.directorySize > end.directoryEnd || end.entries == 0 ||
        end.entries > end.directorySize / sizeof(ZipCentralHeader) ||
        end.entries > ZIP_ENTRIES_WALKED)
        return false;
    uint64_t directory = end.directoryEnd - end.directorySize;
    shift = int64_t(end.directory) - int64_t(directory);
    uint64_t at = directory, lowest = UINT64_MAX;
    for (uint64_t i = 0; i < end.entries; ++i) {
        ZipCentralHeader header;
        if (!object.Read(at, header) || !object.Matches(at, ZIP_CENTRAL_SIGNATURE)) return false;
        lowest = std::min<uint64_t>(lowest, header.localHeaderOffset.Value());
        at += sizeof header + uint64_t(header.nameLength.Value()) + header.extraLength.Value() +
              header.commentLength.Value();
        if (at > end.directoryEnd) return false;
    }
    entries = end.entries;
    return at == end.directoryEnd && int64_t(lowest) == shift;
}

// The last end record in the object's last 64 KiB: where a reader of the
// object alone would look, for the file's own ZIP before any search.
std::vector<uint64_t> LastEndRecord(Reader& object) {
    uint64_t from = object.Size() > ZIP_END_SEARCH ? object.Size() - ZIP_END_SEARCH : 0;
    std::vector<uint8_t> tail = object.Block(from, static_cast<size_t>(object.Size() - from));
    constexpr size_t RECORD = sizeof(ZipEndRecord);
    for (size_t i = tail.size() >= RECORD ? tail.size() - RECORD + 1 : 0; i-- > 0;)
        if (std::memcmp(tail.data() + i, ZIP_END_SIGNATURE, sizeof ZIP_END_SIGNATURE - 1) == 0)
            return {from + i};
    return {};
}

bool Crc16Holds(Reader& object, uint64_t from, uint64_t count, uint16_t stored) {
    std::vector<uint8_t> bytes = object.Block(from, static_cast<size_t>(count));
    return bytes.size() == count && (Crc32(bytes) & 0xFFFF) == stored;
}

// Where the deflate stream of the gzip member at the object's start
// begins: after the fields its flags announce, its name ISO 8859-1 text as
// the format states it, its header's CRC-16 where it has one; 0 when they
// do not hold.
uint64_t GzipStreamStart(Reader& object, uint8_t flags, std::string& name) {
    GzipMember member = ReadGzipMember(object, 0);
    if (!member.whole || member.data == 0 || (member.named && !member.nameTerminated) ||
        !object.Has(member.data, 1))
        return 0;
    for (unsigned char c : member.name)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
    uint64_t crc = member.data - sizeof(Le16);
    if ((flags & GZIP_FLAG_HEADER_CRC) && !Crc16Holds(object, 0, crc, object.U16(crc))) return 0;
    name = member.name;
    return member.data;
}

bool GzipHeaderPlausible(uint8_t flags, uint8_t extraFlags, uint8_t system) {
    constexpr uint8_t SYSTEM_LAST = 13, SYSTEM_UNKNOWN = 255;
    return (flags & GZIP_FLAGS_RESERVED) == 0 &&
           (extraFlags == 0 || extraFlags == 2 || extraFlags == 4) &&
           (system <= SYSTEM_LAST || system == SYSTEM_UNKNOWN);
}

// xz's variable-length integers: seven bits a byte, the lowest first.
bool XzNumber(Reader& object, uint64_t& at, uint64_t& value) {
    constexpr int BYTES_MAX = 9;
    value = 0;
    for (int i = 0; i < BYTES_MAX; ++i) {
        if (!object.Has(at, 1)) return false;
        uint8_t byte = object.U8(at++);
        if (i > 0 && byte == 0) return false;  // not in its shortest form
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

bool CrcHolds(Reader& object, uint64_t from, uint64_t count, uint32_t stored) {
    std::vector<uint8_t> bytes = object.Block(from, static_cast<size_t>(count));
    return bytes.size() == count && Crc32(bytes) == stored;
}

constexpr uint8_t XZ_CHECKS[] = {0, 1, 4, 10};  // none, CRC32, CRC64, SHA-256
constexpr uint8_t XZ_CHECK_BYTES[] = {0, 4, 0, 0, 8, 0, 0, 0, 0, 0, 32};
constexpr uint64_t XZ_LZMA2 = 0x21;
constexpr uint8_t XZ_BLOCK_FILTERS = 0x03, XZ_BLOCK_RESERVED = 0x3C;
constexpr uint8_t XZ_BLOCK_PACKED = 0x40, XZ_BLOCK_UNPACKED = 0x80;

// LZMA2's chunks, walked by their headers to the end mark: their sizes,
// not their contents, say where the data ends.
bool WalkLzma2(Reader& object, uint64_t& at, const ProofContext& context) {
    for (uint64_t start = at;;) {
        if (!object.Has(at, 1) || at - start > PROOF_WALK_LIMIT || !context.TimeLeft())
            return false;
        uint8_t control = object.U8(at++);
        if (control == 0) return true;
        if (control == 1 || control == 2) {
            at += 3 + uint64_t(object.U16(at, true));  // the size less one, then the bytes
        } else if (control >= 0x80) {
            uint64_t packed = uint64_t(object.U16(at + 2, true)) + 1;
            at += 4 + (control >= 0xC0 ? 1 : 0) + packed;
        } else {
            return false;
        }
    }
}

// An xz block: its header with its CRC-32, one to four filters, LZMA2 last;
// its data to its end, padded to four bytes, and its check. The block's
// size without padding, for the index.
bool WalkXzBlock(Reader& object, uint64_t& at, uint8_t check, const ProofContext& context,
                 uint64_t& unpadded) {
    uint64_t start = at, headerSize = (uint64_t(object.U8(at)) + 1) * 4;
    if (!CrcHolds(object, at, headerSize - 4, object.U32(at + headerSize - 4))) return false;
    uint8_t flags = object.U8(at + 1);
    if (flags & XZ_BLOCK_RESERVED) return false;
    uint64_t field = at + 2, value = 0, filter = 0;
    if ((flags & XZ_BLOCK_PACKED) && !XzNumber(object, field, value)) return false;
    if ((flags & XZ_BLOCK_UNPACKED) && !XzNumber(object, field, value)) return false;
    for (int i = 0; i <= (flags & XZ_BLOCK_FILTERS); ++i) {
        uint64_t properties = 0;
        if (!XzNumber(object, field, filter) || !XzNumber(object, field, properties)) return false;
        field += properties;
    }
    if (filter != XZ_LZMA2 || field > at + headerSize - 4) return false;
    at += headerSize;
    if (!WalkLzma2(object, at, context)) return false;
    unpadded = at - start + XZ_CHECK_BYTES[check];
    at = (at + 3) / 4 * 4 + XZ_CHECK_BYTES[check];
    return object.Has(0, at);
}

// The index: its record count and each block's size without padding as the
// walk found them, and its CRC-32.
bool XzIndexAgrees(Reader& object, uint64_t at, const std::vector<uint64_t>& blocks,
                   uint64_t& end) {
    uint64_t start = at++, records = 0;
    if (!XzNumber(object, at, records) || records != blocks.size()) return false;
    for (uint64_t unpadded : blocks) {
        uint64_t stored = 0, size = 0;
        if (!XzNumber(object, at, stored) || !XzNumber(object, at, size) || stored != unpadded)
            return false;
    }
    at = (at + 3) / 4 * 4;
    if (!CrcHolds(object, start, at - start, object.U32(at))) return false;
    end = at + 4;
    return true;
}

// "Rar!" blocks of RAR 4: each header's CRC, walked to the end block.
bool WalkRar4(Reader& object, const ProofContext& context, uint64_t& end, uint64_t& files) {
    constexpr uint8_t FILE_BLOCK = 0x74;
    constexpr uint32_t BLOCKS_MAX = 100000;
    uint64_t at = sizeof RAR4_SIGNATURE - 1;
    for (uint32_t i = 0; i < BLOCKS_MAX && context.TimeLeft(); ++i) {
        Rar4BlockHeader header;
        if (!object.Read(at, header)) return false;
        uint16_t size = header.size.Value();
        uint8_t type = header.type;
        if (type < RAR4_FIRST_TYPE || type > RAR4_END || size < sizeof header ||
            (i == 0 && type != RAR4_ARCHIVE) ||
            !Crc16Holds(object, at + 2, size - 2, header.crc.Value()))
            return false;
        uint64_t data = header.flags.Value() & RAR4_LONG_BLOCK ? object.U32(at + sizeof header) : 0;
        at += size + data;
        files += type == FILE_BLOCK;
        if (type == RAR4_END) {
            end = at;
            return object.Has(0, at);
        }
    }
    return false;
}

// RAR 5's numbers: seven bits a byte, the lowest first.
bool RarNumber(Reader& object, uint64_t& at, uint64_t& value) {
    constexpr int BYTES_MAX = 10;
    value = 0;
    for (int i = 0; i < BYTES_MAX && object.Has(at, 1); ++i) {
        uint8_t byte = object.U8(at++);
        value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

constexpr uint64_t RAR5_MAIN = 1, RAR5_FILE = 2, RAR5_ENCRYPTION = 4, RAR5_END = 5;
constexpr uint64_t RAR5_HAS_EXTRA = 0x0001, RAR5_HAS_DATA = 0x0002;
constexpr uint64_t RAR5_HEADER_MAX = 2 * 1024 * 1024;  // the format's limit

// One RAR 5 header at `at`: its CRC-32 over its size and contents, its
// type, and where the next begins past its data.
bool Rar5Header(Reader& object, uint64_t& at, uint64_t& type) {
    uint32_t crc = object.U32(at);
    uint64_t sizeAt = at + 4, field = sizeAt, size = 0, flags = 0, extra = 0, data = 0;
    if (!RarNumber(object, field, size) || size == 0 || size > RAR5_HEADER_MAX) return false;
    uint64_t contents = field;
    if (!CrcHolds(object, sizeAt, contents + size - sizeAt, crc)) return false;
    if (!RarNumber(object, field, type) || !RarNumber(object, field, flags)) return false;
    if ((flags & RAR5_HAS_EXTRA) && !RarNumber(object, field, extra)) return false;
    if ((flags & RAR5_HAS_DATA) && !RarNumber(object, field, data)) return false;
    if (field > contents + size) return false;
    at = contents + size + data;
    return object.Has(0, at);
}

}  // namespace

bool QuickZip(const uint8_t* mark, size_t available) {
    ZipLocalHeader header;
    if (available < sizeof header) return true;
    std::memcpy(&header, mark, sizeof header);
    return PlausibleLocalHeader(header);
}

bool ProveZip(Reader& object, const ProofContext& context, ObjectProof& proof) {
    ZipLocalHeader local;
    if (!object.Read(0, local) || !PlausibleLocalHeader(local)) return false;
    std::vector<uint64_t> ends = context.EndMarks(EndMark::ZipEnd, sizeof local, ZIP_END_TRIED);
    for (uint64_t last : LastEndRecord(object))
        if (std::find(ends.begin(), ends.end(), last) == ends.end()) ends.push_back(last);
    for (uint64_t at : ends) {
        ZipEnd end;
        int64_t shift = 0;
        uint64_t entries = 0;
        if (!ReadZipEnd(object, at, end) || !DirectoryAgrees(object, end, shift, entries)) continue;
        uint64_t size =
            at + sizeof(ZipEndRecord) + object.U16(at + offsetof(ZipEndRecord, commentLength));
        if (size > object.Size()) continue;
        bool fromFileStart = context.start > 0 && shift == int64_t(context.start);
        proof = {"ZIP", Plural(entries, "entry"), true, size,
                 fromFileStart && size == object.Size()};
        return true;
    }
    return false;
}

bool QuickGzip(const uint8_t* mark, size_t available) {
    GzipHeader header;
    if (available < sizeof header) return true;
    std::memcpy(&header, mark, sizeof header);
    return GzipHeaderPlausible(header.flags, header.extraFlags, header.system);
}

// The header alone proves nothing (a string of its three bytes and zeros
// passes it): the deflate stream decoded to its end, and the trailer's CRC
// and size of what it made, do.
bool ProveGzip(Reader& object, const ProofContext& context, ObjectProof& proof) {
    GzipHeader header;
    if (!object.Read(0, header) || header.method != GZIP_DEFLATE ||
        !GzipHeaderPlausible(header.flags, header.extraFlags, header.system))
        return false;
    std::string name;
    uint64_t stream = GzipStreamStart(object, header.flags, name);
    if (stream == 0) return false;
    InflateResult inflated =
        Inflate(object, stream, context.dataLimit, [&context] { return context.TimeLeft(); });
    GzipTrailer trailer;
    if (!inflated.ended || !object.Read(inflated.end, trailer) ||
        trailer.crc.Value() != inflated.crc ||
        trailer.size.Value() != static_cast<uint32_t>(inflated.produced))
        return false;
    std::string detail =
        name.empty() ? "" : Quoted(FileText(TextPolicy::Cut, name, TextCoding::Latin1, 40));
    proof = {"gzip", detail, true, inflated.end + sizeof trailer, false};
    return true;
}

// The stream header's CRC, every block walked, the index that agrees with
// them, and the footer that points back to the index with the same flags.
bool ProveXz(Reader& object, const ProofContext& context, ObjectProof& proof) {
    XzStreamHeader header;
    if (!object.Read(0, header) || header.reservedFlags != 0 ||
        std::find(std::begin(XZ_CHECKS), std::end(XZ_CHECKS), header.checkFlags) ==
            std::end(XZ_CHECKS) ||
        !CrcHolds(object, offsetof(XzStreamHeader, reservedFlags), 2, header.crc.Value()))
        return false;
    uint64_t at = sizeof header, indexEnd = 0;
    std::vector<uint64_t> blocks;
    constexpr size_t BLOCKS_MAX = 100000;
    while (object.Has(at, 1) && object.U8(at) != 0) {
        uint64_t unpadded = 0;
        if (blocks.size() >= BLOCKS_MAX ||
            !WalkXzBlock(object, at, header.checkFlags, context, unpadded))
            return false;
        blocks.push_back(unpadded);
    }
    uint64_t index = at;
    XzStreamFooter footer;
    if (!XzIndexAgrees(object, index, blocks, indexEnd) || !object.Read(indexEnd, footer) ||
        !object.Matches(indexEnd + offsetof(XzStreamFooter, magic), "YZ") ||
        footer.reservedFlags != 0 || footer.checkFlags != header.checkFlags ||
        (uint64_t(footer.backwardSize.Value()) + 1) * 4 != indexEnd - index ||
        !CrcHolds(object, indexEnd + offsetof(XzStreamFooter, backwardSize), 6, footer.crc.Value()))
        return false;
    proof = {"xz", Plural(blocks.size(), "block"), true, indexEnd + sizeof footer, false};
    return true;
}

// The start header's CRC, and the next header's own CRC where it lies.
bool ProveSevenZip(Reader& object, const ProofContext&, ObjectProof& proof) {
    constexpr uint64_t NEXT_HEADER_CHECKED = 16 << 20;
    constexpr uint8_t HEADER = 0x01, ENCODED_HEADER = 0x17;
    SevenZipHeader header;
    if (!object.Read(0, header) || header.majorVersion != 0 ||
        !CrcHolds(object, offsetof(SevenZipHeader, nextHeaderOffset), 20,
                  header.startHeaderCrc.Value()))
        return false;
    uint64_t next = header.nextHeaderOffset.Value(), nextSize = header.nextHeaderSize.Value();
    if (!object.Has(sizeof header, next) || !object.Has(sizeof header + next, nextSize) ||
        nextSize == 0 || nextSize > NEXT_HEADER_CHECKED)
        return false;
    uint8_t kind = object.U8(sizeof header + next);
    if ((kind != HEADER && kind != ENCODED_HEADER) ||
        !CrcHolds(object, sizeof header + next, nextSize, header.nextHeaderCrc.Value()))
        return false;
    proof = {"7z", "", true, sizeof header + next + nextSize, false};
    return true;
}

// A cabinet's header: its reserved fields zero, its version 1.3, its files
// and folders counted within the size it states, the first file's entry
// where it says.
bool ProveCab(Reader& object, const ProofContext&, ObjectProof& proof) {
    CabHeader header;
    if (!object.Read(0, header)) return false;
    uint32_t size = header.cabinetSize.Value(), files = header.firstFileOffset.Value();
    uint16_t fileCount = header.fileCount.Value();
    if (header.reserved2.Value() != 0 || header.reserved3.Value() != 0 ||
        header.majorVersion != 1 || header.minorVersion != 3 || size < sizeof header ||
        size > object.Size() || files < sizeof header || files >= size ||
        header.folderCount.Value() == 0 || fileCount == 0 ||
        fileCount > (size - files) / CAB_FILE_ENTRY || (header.flags.Value() & ~CAB_FLAGS_KNOWN))
        return false;
    proof = {"CAB", Plural(fileCount, "file"), true, size, false};
    return true;
}

bool ProveRar5(Reader& object, const ProofContext& context, ObjectProof& proof) {
    constexpr uint32_t HEADERS_MAX = 100000;
    uint64_t at = sizeof RAR5_SIGNATURE - 1, type = 0, files = 0;
    if (!Rar5Header(object, at, type) || (type != RAR5_MAIN && type != RAR5_ENCRYPTION))
        return false;
    if (type == RAR5_ENCRYPTION) {  // the headers after it are encrypted: no end to walk to
        proof = {"RAR 5", "encrypted headers", false, 0, false};
        return true;
    }
    for (uint32_t i = 0; i < HEADERS_MAX && context.TimeLeft(); ++i) {
        if (!Rar5Header(object, at, type)) return false;
        files += type == RAR5_FILE;
        if (type == RAR5_END) {
            proof = {"RAR 5", Plural(files, "file"), true, at, false};
            return true;
        }
    }
    return false;
}

bool ProveRar4(Reader& object, const ProofContext& context, ObjectProof& proof) {
    uint64_t end = 0, files = 0;
    if (!WalkRar4(object, context, end, files)) return false;
    proof = {"RAR 4", Plural(files, "file"), true, end, false};
    return true;
}

}  // namespace qvrc
