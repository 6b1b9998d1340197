// Virtual disk containers: VHD, VHDX, VMDK, QCOW and VDI; the kind of disk
// and its virtual size first.
#include <cstddef>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/disks/disks.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// VHD footer (big-endian), at the end of every image and copied to the
// start of dynamic ones.
constexpr char VHD_COOKIE[] = "conectix";
constexpr char VHD_SPARSE_COOKIE[] = "cxsparse";
struct VhdFooter {
    char cookie[8];
    Be32 features, version;
    Be64 dataOffset;  // the dynamic disk header; all ones in a fixed disk
    Be32 timeStamp;
    char creator[4];
    Be32 creatorVersion, creatorOs;
    Be64 originalSize, currentSize;
    Be32 geometry, diskType, checksum;
};
// The structs are filled straight from the file's bytes, so padding or a moved field would put
// every later value at the wrong offset. These asserts stop the build instead.
static_assert(offsetof(VhdFooter, dataOffset) == 16 && offsetof(VhdFooter, creator) == 28);
static_assert(offsetof(VhdFooter, currentSize) == 48 && offsetof(VhdFooter, diskType) == 60);
// VhdFooter covers just the first 68 bytes of the footer, so offsets and truncation checks must
// use this size and not sizeof.
constexpr uint64_t VHD_FOOTER_SIZE = 512;
constexpr uint32_t VHD_FIXED = 2, VHD_DYNAMIC = 3, VHD_DIFFERENCING = 4;
constexpr uint64_t VHD_NO_DATA = ~0ull;

// VHDX: file identifier, region table at 192 KiB, metadata table and items.
constexpr char VHDX_SIGNATURE[] = "vhdxfile";
struct VhdxIdentifier {
    char signature[8];
    uint8_t creator[512];  // UTF-16
};
static_assert(offsetof(VhdxIdentifier, creator) == 8);
constexpr uint64_t VHDX_REGION_TABLE = 192 * 1024;
struct VhdxTableHead {  // the region table's, and the metadata table's
    char signature[8];  // "regi" and a checksum; "metadata"
    Le32 regionCount;   // the region table's; the metadata table's count is a Le16 at 10
    Le32 reserved;
};
// At 32 bytes this is twice as long as VhdxTableHead, so the metadata entries start 32 bytes into
// their region, while the region entries start 16 bytes into their table.
struct VhdxMetadataHead {
    char signature[8];
    Le16 reserved, count;
    uint8_t reserved2[20];
};
struct VhdxRegionEntry {
    uint8_t guid[16];
    Le64 offset;
    Le32 length, required;
};
// The offset counts from the start of the metadata region, unlike the one in VhdxRegionEntry,
// which counts from the start of the file.
struct VhdxMetadataEntry {
    uint8_t guid[16];
    Le32 offset, length, flags, reserved;
};
struct VhdxFileParameters {
    Le32 blockSize, flags;
};
static_assert(sizeof(VhdxTableHead) == 16 && sizeof(VhdxRegionEntry) == 32);
static_assert(offsetof(VhdxMetadataHead, count) == 10 && sizeof(VhdxMetadataHead) == 32);
static_assert(sizeof(VhdxMetadataEntry) == 32);
// Both counts come from the file. These caps bound the loops over the entries whatever the count
// says.
constexpr uint32_t VHDX_REGION_LIMIT = 2047, VHDX_METADATA_LIMIT = 2047;
// These are compared with GuidText's output as strings, so they have to keep its exact form,
// letter case included.
constexpr char METADATA_REGION[] = "8B7CA206-4790-4B9A-B8FE-575F050F886E";
constexpr char VIRTUAL_DISK_SIZE[] = "2FA54224-CD1B-4876-B211-5DBED83BF4B8";
constexpr char FILE_PARAMETERS[] = "CAA16737-FA36-4D43-B3B6-33F0AA44E76B";
constexpr uint32_t LEAVE_BLOCKS_ALLOCATED = 0x1, HAS_PARENT = 0x2;

// VMDK sparse extent header (little-endian), sizes in 512-byte sectors.
constexpr char VMDK_DESCRIPTOR_FILE[] = "# Disk DescriptorFile";
constexpr char VMDK_MAGIC[] = "KDMV";
struct VmdkHeader {
    char magic[4];
    Le32 version, flags;
    Le64 capacity, grainSize, descriptorOffset, descriptorSize;
};
static_assert(offsetof(VmdkHeader, capacity) == 12 && offsetof(VmdkHeader, descriptorSize) == 36);
constexpr uint64_t VMDK_SECTOR = 512;
constexpr size_t VMDK_DESCRIPTOR_LIMIT = 4096;

// QCOW header (big-endian); version 1 keeps its cluster bits at 32.
constexpr char QCOW_MAGIC[] = "QFI\xFB";
struct QcowHeader {
    char magic[4];
    Be32 version;
    Be64 backingOffset;
    Be32 backingSize, clusterBits;
    Be64 size;
    Be32 crypt;  // version 1: its cluster bits are this field's first byte
    Be32 l1Size;
    Be64 l1Offset;
};
static_assert(offsetof(QcowHeader, clusterBits) == 20 && offsetof(QcowHeader, crypt) == 32);
static_assert(sizeof(QcowHeader) == 48);
constexpr uint32_t QCOW_CRYPT_AES = 1, QCOW_CRYPT_LUKS = 2;
// The range runs from 512 bytes (2^9) to 1 GiB (2^30), and it also keeps the shift that computes
// the size well below 64 bits.
constexpr uint32_t QCOW_CLUSTER_BITS_FIRST = 9, QCOW_CLUSTER_BITS_LAST = 30;

// VDI: a text line, the signature, the version, then the header.
struct VdiHeader {
    char text[64];
    Le32 signature, version, headerSize, type;
    uint8_t unused[288];
    Le64 diskSize;
    Le32 blockSize;
};
static_assert(offsetof(VdiHeader, signature) == 64 && offsetof(VdiHeader, type) == 76);
static_assert(offsetof(VdiHeader, diskSize) == 368 && offsetof(VdiHeader, blockSize) == 376);
constexpr uint32_t VDI_SIGNATURE_VALUE = 0xBEDA107F;

bool IdentifyVhd(Reader& file, Report& report) {
    uint64_t footer = 0;
    if (!file.Matches(0, VHD_COOKIE)) {
        if (file.Size() < VHD_FOOTER_SIZE ||
            !file.Matches(file.Size() - VHD_FOOTER_SIZE, VHD_COOKIE))
            return false;
        footer = file.Size() - VHD_FOOTER_SIZE;
    }
    VhdFooter f;
    file.ReadZeroFilled(footer, f);
    uint32_t type = f.diskType.Value();
    const char* kind = type == VHD_FIXED          ? "fixed"
                       : type == VHD_DYNAMIC      ? "dynamic"
                       : type == VHD_DIFFERENCING ? "differencing"
                                                  : "unknown type";
    std::string line = std::string("VHD virtual disk (") + kind + "), virtual size " +
                       SizeText(f.currentSize.Value());
    std::string creator = FieldText(report.texts, f.creator);
    if (!creator.empty()) line += ", created by " + Quoted(creator);
    report.Add(LineKind::Format, line);
    if (!file.Has(footer, VHD_FOOTER_SIZE)) report.Problem("VHD footer truncated");
    uint64_t data = f.dataOffset.Value();
    if (type != VHD_FIXED && data != VHD_NO_DATA && !file.Matches(data, VHD_SPARSE_COOKIE))
        report.Problem("dynamic disk header missing or past the end of the file");
    if (type != VHD_FIXED && footer == 0 &&
        !file.Matches(file.Size() - VHD_FOOTER_SIZE, VHD_COOKIE))
        report.Problem("footer at the end of the image missing (truncated?)");
    return true;
}

// The metadata region's offset, from the region table.
bool MetadataRegion(Reader& file, uint64_t& offset) {
    VhdxTableHead table;
    file.ReadZeroFilled(VHDX_REGION_TABLE, table);
    // Only four characters are compared, since a checksum that differs from file to file fills the
    // rest of the signature field.
    if (std::string(table.signature, 4) != "regi") return false;
    uint32_t count = table.regionCount.Value();
    for (uint32_t i = 0; i < count && i < VHDX_REGION_LIMIT; ++i) {
        VhdxRegionEntry entry;
        // The entries follow the 16-byte head and take 32 bytes each, so entry 2 lies at 196608 +
        // 16 + 64 = 196688.
        file.ReadZeroFilled(VHDX_REGION_TABLE + sizeof table + uint64_t(i) * sizeof entry, entry);
        if (GuidText(entry.guid) == METADATA_REGION) {
            // The first matching entry wins. Its offset is passed on unchecked; the caller tests
            // for the "metadata" signature there before using it.
            offset = entry.offset.Value();
            return true;
        }
    }
    return false;
}

// What the metadata items yield. `sized` tells a disk size that was read, even one of zero, from
// one never found; a block size of 0 stands for unknown.
struct VhdxMetadata {
    uint64_t size = 0;
    uint32_t block = 0, flags = 0;
    bool sized = false;
};

void ReadVhdxMetadata(Reader& file, uint64_t region, VhdxMetadata& metadata) {
    VhdxMetadataHead head;
    file.ReadZeroFilled(region, head);
    for (uint32_t i = 0; i < head.count.Value() && i < VHDX_METADATA_LIMIT; ++i) {
        VhdxMetadataEntry entry;
        file.ReadZeroFilled(region + sizeof head + uint64_t(i) * sizeof entry, entry);
        uint64_t item = region + entry.offset.Value();
        std::string id = GuidText(entry.guid);
        Le64 size;
        if (id == VIRTUAL_DISK_SIZE && file.Read(item, size))
            metadata.size = size.Value(), metadata.sized = true;
        if (id == FILE_PARAMETERS) {
            VhdxFileParameters parameters;
            file.ReadZeroFilled(item, parameters);
            metadata.block = parameters.blockSize.Value(),
            metadata.flags = parameters.flags.Value();
        }
    }
}

bool IdentifyVhdx(Reader& file, Report& report) {
    if (!file.Matches(0, VHDX_SIGNATURE)) return false;
    std::string creator = Utf16Text(report.texts, file, offsetof(VhdxIdentifier, creator),
                                    sizeof(VhdxIdentifier::creator), false, 50);
    uint64_t region = 0;
    VhdxMetadata metadata;
    if (MetadataRegion(file, region) && file.Matches(region, "metadata"))
        ReadVhdxMetadata(file, region, metadata);
    uint32_t flags = metadata.flags;
    const char* kind = flags & HAS_PARENT               ? "differencing"
                       : flags & LEAVE_BLOCKS_ALLOCATED ? "fixed"
                                                        : "dynamic";
    std::string line = std::string("VHDX virtual disk (") + kind + ")";
    if (metadata.sized) line += ", virtual size " + SizeText(metadata.size);
    if (metadata.block) line += ", blocks of " + SizeText(metadata.block);
    report.Add(LineKind::Format, line);
    if (!creator.empty()) report.Add(LineKind::Creator, Quoted(creator));
    if (!metadata.sized) report.Problem("VHDX metadata missing or past the end of the file");
    return true;
}

// `key="value"` in a VMDK descriptor.
std::string DescriptorValue(TextPolicy texts, const std::string& text, const std::string& key) {
    size_t at = text.find(key + "=\"");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 2, end = text.find('"', start);
    return end == std::string::npos ? "" : Printable(texts, text.substr(start, end - start), 40);
}

std::string CreateType(TextPolicy texts, Reader& file, uint64_t at) {
    std::vector<uint8_t> bytes = file.Block(at, VMDK_DESCRIPTOR_LIMIT);
    return DescriptorValue(texts, std::string(bytes.begin(), bytes.end()), "createType");
}

bool IdentifyVmdk(Reader& file, Report& report) {
    if (file.Matches(0, VMDK_DESCRIPTOR_FILE)) {
        std::string type = CreateType(report.texts, file, 0);
        report.Add(LineKind::Format,
                   "VMDK disk descriptor" + (type.empty() ? "" : " (" + type + ")"));
        return true;
    }
    if (!file.Matches(0, VMDK_MAGIC)) return false;
    VmdkHeader header;
    file.ReadZeroFilled(0, header);
    uint64_t capacity = header.capacity.Value(), grain = header.grainSize.Value();
    uint64_t descriptor = header.descriptorOffset.Value(),
             descriptorSize = header.descriptorSize.Value();
    std::string type;
    if (descriptor && descriptor < UINT64_MAX / VMDK_SECTOR &&
        descriptorSize < UINT64_MAX / VMDK_SECTOR) {
        if (!file.Has(descriptor * VMDK_SECTOR, descriptorSize * VMDK_SECTOR))
            report.Problem("embedded descriptor lies past the end of the file");
        else
            type = CreateType(report.texts, file, descriptor * VMDK_SECTOR);
    }
    std::string line = "VMDK virtual disk" + (type.empty() ? "" : " (" + type + ")");
    if (capacity < UINT64_MAX / VMDK_SECTOR)
        line += ", virtual size " + SizeText(capacity * VMDK_SECTOR);
    if (grain && grain < UINT64_MAX / VMDK_SECTOR)
        line += ", grains of " + SizeText(grain * VMDK_SECTOR);
    report.Add(LineKind::Format, line);
    return true;
}

void AddBackingFile(Reader& file, const QcowHeader& header, Report& report) {
    uint64_t backing = header.backingOffset.Value();
    uint32_t backingSize = header.backingSize.Value();
    if (!backing) return;
    if (file.Has(backing, backingSize))
        report.Add(LineKind::BackingFile,
                   Quoted(FieldText(report.texts, file, backing, backingSize, 80)));
    else
        report.Problem("backing file name lies past the end of the file");
}

bool IdentifyQcow(Reader& file, Report& report) {
    if (!file.Matches(0, QCOW_MAGIC)) return false;
    QcowHeader header;
    file.ReadZeroFilled(0, header);
    uint32_t version = header.version.Value();
    std::string line = (version == 1 ? "QCOW" : "QCOW2") + std::string(" virtual disk, version ") +
                       std::to_string(version);
    if (!file.Has(0, sizeof header)) {
        report.Add(LineKind::Format, line);
        report.Problem("QCOW header truncated");
        return true;
    }
    uint32_t bits = version == 1 ? header.crypt.bytes[0] : header.clusterBits.Value();
    line += ", virtual size " + SizeText(header.size.Value());
    if (bits >= QCOW_CLUSTER_BITS_FIRST && bits <= QCOW_CLUSTER_BITS_LAST)
        line += ", clusters of " + SizeText(1ull << bits);
    else
        report.Problem("cluster size 2^" + std::to_string(bits) + " out of range");
    uint32_t crypt = version == 1 ? 0 : header.crypt.Value();
    if (crypt == QCOW_CRYPT_AES) line += ", encrypted (AES)";
    if (crypt == QCOW_CRYPT_LUKS) line += ", encrypted (LUKS)";
    report.Add(LineKind::Format, line);
    AddBackingFile(file, header, report);
    return true;
}

bool IdentifyVdi(Reader& file, Report& report) {
    VdiHeader header;
    file.ReadZeroFilled(0, header);
    if (header.signature.Value() != VDI_SIGNATURE_VALUE) return false;
    uint32_t version = header.version.Value(), type = header.type.Value();
    static const char* kinds[] = {"", "dynamic", "fixed", "undo", "differencing"};
    std::string line = std::string("VDI virtual disk") +
                       (type >= 1 && type <= 4 ? std::string(" (") + kinds[type] + ")" : "") +
                       ", version " + std::to_string(version >> 16) + "." +
                       std::to_string(version & 0xFFFF);
    if (!file.Has(0, sizeof header)) {
        report.Add(LineKind::Format, line);
        report.Problem("VDI header truncated");
        return true;
    }
    line += ", virtual size " + SizeText(header.diskSize.Value());
    if (uint32_t block = header.blockSize.Value()) line += ", blocks of " + SizeText(block);
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace

// The first recogniser to accept ends the chain. Each one returns false before it adds anything to
// the report, so failed tries leave no lines behind, and a new one must do the same. VHD comes
// last, as the only one that may go by the end of the file alone.
bool IdentifyVirtualDisk(Reader& file, Report& report) {
    return IdentifyVhdx(file, report) || IdentifyVmdk(file, report) || IdentifyQcow(file, report) ||
           IdentifyVdi(file, report) || IdentifyVhd(file, report);
}

}  // namespace qvrc
