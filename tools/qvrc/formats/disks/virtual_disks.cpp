// Virtual disk containers: VHD, VHDX, VMDK, QCOW and VDI; the kind of disk
// and its virtual size first.
#include <string>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

// VHD footer (big-endian), at the end of every image and copied to the
// start of dynamic ones.
constexpr uint64_t VHD_FOOTER_SIZE = 512;
constexpr uint64_t VHD_DATA_OFFSET = 16, VHD_CREATOR = 28, VHD_CURRENT_SIZE = 48, VHD_DISK_TYPE = 60;
constexpr uint32_t VHD_FIXED = 2, VHD_DYNAMIC = 3, VHD_DIFFERENCING = 4;
constexpr uint64_t VHD_NO_DATA = ~0ull;

// VHDX: file identifier, region table at 192 KiB, metadata table and items.
constexpr uint64_t VHDX_CREATOR = 8, VHDX_CREATOR_BYTES = 512;
constexpr uint64_t VHDX_REGION_TABLE = 192 * 1024, REGION_COUNT = 8, REGION_ENTRIES = 16, REGION_ENTRY_SIZE = 32;
constexpr uint64_t REGION_OFFSET = 16;
constexpr uint64_t METADATA_COUNT = 10, METADATA_ENTRIES = 32, METADATA_ENTRY_SIZE = 32, METADATA_ITEM_OFFSET = 16;
constexpr uint32_t VHDX_REGION_LIMIT = 2047, VHDX_METADATA_LIMIT = 2047;
constexpr char METADATA_REGION[] = "8B7CA206-4790-4B9A-B8FE-575F050F886E";
constexpr char VIRTUAL_DISK_SIZE[] = "2FA54224-CD1B-4876-B211-5DBED83BF4B8";
constexpr char FILE_PARAMETERS[] = "CAA16737-FA36-4D43-B3B6-33F0AA44E76B";
constexpr uint32_t LEAVE_BLOCKS_ALLOCATED = 0x1, HAS_PARENT = 0x2;

// VMDK sparse extent header (little-endian), sizes in 512-byte sectors.
constexpr uint64_t VMDK_SECTOR = 512;
constexpr uint64_t VMDK_CAPACITY = 12, VMDK_GRAIN = 20, VMDK_DESCRIPTOR = 28, VMDK_DESCRIPTOR_SIZE = 36;
constexpr size_t VMDK_DESCRIPTOR_LIMIT = 4096;

// QCOW header (big-endian).
constexpr uint64_t QCOW_VERSION = 4, QCOW_BACKING_OFFSET = 8, QCOW_BACKING_SIZE = 16, QCOW_CLUSTER_BITS = 20,
                   QCOW_SIZE = 24, QCOW_CRYPT = 32, QCOW1_CLUSTER_BITS = 32;
constexpr uint32_t QCOW_CRYPT_AES = 1, QCOW_CRYPT_LUKS = 2;

// VDI: a text line, the signature, the version, then the header.
constexpr uint64_t VDI_SIGNATURE = 64, VDI_VERSION = 68, VDI_TYPE = 76, VDI_DISK_SIZE = 368, VDI_BLOCK_SIZE = 376;
constexpr uint32_t VDI_SIGNATURE_VALUE = 0xBEDA107F;

bool IdentifyVhd(Reader& file, Report& report) {
    uint64_t footer = 0;
    if (!file.Matches(0, "conectix", 8)) {
        if (file.Size() < VHD_FOOTER_SIZE || !file.Matches(file.Size() - VHD_FOOTER_SIZE, "conectix", 8)) return false;
        footer = file.Size() - VHD_FOOTER_SIZE;
    }
    uint32_t type = file.U32(footer + VHD_DISK_TYPE, true);
    const char* kind = type == VHD_FIXED ? "fixed" : type == VHD_DYNAMIC ? "dynamic"
                       : type == VHD_DIFFERENCING ? "differencing" : "unknown type";
    std::string line = std::string("VHD virtual disk (") + kind + "), virtual size " +
                       SizeText(file.U64(footer + VHD_CURRENT_SIZE, true));
    std::string creator = FieldText(file, footer + VHD_CREATOR, 4);
    if (!creator.empty()) line += ", created by " + Quoted(creator);
    report.Add(LineKind::Format, line);
    if (!file.Has(footer, VHD_FOOTER_SIZE)) report.Problem("VHD footer truncated");
    uint64_t data = file.U64(footer + VHD_DATA_OFFSET, true);
    if (type != VHD_FIXED && data != VHD_NO_DATA && !file.Matches(data, "cxsparse", 8))
        report.Problem("dynamic disk header missing or past the end of the file");
    if (type != VHD_FIXED && footer == 0 && !file.Matches(file.Size() - VHD_FOOTER_SIZE, "conectix", 8))
        report.Problem("footer at the end of the image missing (truncated?)");
    return true;
}

// The metadata region's offset, from the region table.
bool MetadataRegion(Reader& file, uint64_t& offset) {
    if (!file.Matches(VHDX_REGION_TABLE, "regi", 4)) return false;
    uint32_t count = file.U32(VHDX_REGION_TABLE + REGION_COUNT);
    for (uint32_t i = 0; i < count && i < VHDX_REGION_LIMIT; ++i) {
        uint64_t at = VHDX_REGION_TABLE + REGION_ENTRIES + uint64_t(i) * REGION_ENTRY_SIZE;
        if (GuidText(file, at) == METADATA_REGION) {
            offset = file.U64(at + REGION_OFFSET);
            return true;
        }
    }
    return false;
}

bool IdentifyVhdx(Reader& file, Report& report) {
    if (!file.Matches(0, "vhdxfile", 8)) return false;
    std::string creator = Utf16Text(file, VHDX_CREATOR, VHDX_CREATOR_BYTES, false, 50);
    uint64_t region = 0, size = 0;
    uint32_t block = 0, flags = 0;
    bool sized = false;
    if (MetadataRegion(file, region) && file.Matches(region, "metadata", 8)) {
        uint16_t count = file.U16(region + METADATA_COUNT);
        for (uint32_t i = 0; i < count && i < VHDX_METADATA_LIMIT; ++i) {
            uint64_t at = region + METADATA_ENTRIES + uint64_t(i) * METADATA_ENTRY_SIZE;
            uint64_t item = region + file.U32(at + METADATA_ITEM_OFFSET);
            std::string id = GuidText(file, at);
            if (id == VIRTUAL_DISK_SIZE && file.Has(item, 8)) size = file.U64(item), sized = true;
            if (id == FILE_PARAMETERS) block = file.U32(item), flags = file.U32(item + 4);
        }
    }
    const char* kind = flags & HAS_PARENT ? "differencing" : flags & LEAVE_BLOCKS_ALLOCATED ? "fixed" : "dynamic";
    std::string line = std::string("VHDX virtual disk (") + kind + ")";
    if (sized) line += ", virtual size " + SizeText(size);
    if (block) line += ", blocks of " + SizeText(block);
    report.Add(LineKind::Format, line);
    if (!creator.empty()) report.Add(LineKind::Detail, "creator: " + Quoted(creator));
    if (!sized) report.Problem("VHDX metadata missing or past the end of the file");
    return true;
}

// `key="value"` in a VMDK descriptor.
std::string DescriptorValue(const std::string& text, const std::string& key) {
    size_t at = text.find(key + "=\"");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 2, end = text.find('"', start);
    return end == std::string::npos ? "" : Printable(text.substr(start, end - start), 40);
}

bool IdentifyVmdk(Reader& file, Report& report) {
    if (file.Matches(0, "# Disk DescriptorFile", 21)) {
        std::vector<uint8_t> bytes = file.Block(0, VMDK_DESCRIPTOR_LIMIT);
        std::string type = DescriptorValue(std::string(bytes.begin(), bytes.end()), "createType");
        report.Add(LineKind::Format, "VMDK disk descriptor" + (type.empty() ? "" : " (" + type + ")"));
        return true;
    }
    if (!file.Matches(0, "KDMV", 4)) return false;
    uint64_t capacity = file.U64(VMDK_CAPACITY), grain = file.U64(VMDK_GRAIN);
    uint64_t descriptor = file.U64(VMDK_DESCRIPTOR), descriptorSize = file.U64(VMDK_DESCRIPTOR_SIZE);
    std::string type;
    if (descriptor && descriptor < UINT64_MAX / VMDK_SECTOR && descriptorSize < UINT64_MAX / VMDK_SECTOR) {
        if (!file.Has(descriptor * VMDK_SECTOR, descriptorSize * VMDK_SECTOR)) {
            report.Problem("embedded descriptor lies past the end of the file");
        } else {
            std::vector<uint8_t> bytes = file.Block(descriptor * VMDK_SECTOR, VMDK_DESCRIPTOR_LIMIT);
            type = DescriptorValue(std::string(bytes.begin(), bytes.end()), "createType");
        }
    }
    std::string line = "VMDK virtual disk" + (type.empty() ? "" : " (" + type + ")");
    if (capacity < UINT64_MAX / VMDK_SECTOR) line += ", virtual size " + SizeText(capacity * VMDK_SECTOR);
    if (grain && grain < UINT64_MAX / VMDK_SECTOR) line += ", grains of " + SizeText(grain * VMDK_SECTOR);
    report.Add(LineKind::Format, line);
    return true;
}

bool IdentifyQcow(Reader& file, Report& report) {
    if (!file.Matches(0, "QFI\xFB", 4)) return false;
    uint32_t version = file.U32(QCOW_VERSION, true);
    std::string line = (version == 1 ? "QCOW" : "QCOW2") + std::string(" virtual disk, version ") + std::to_string(version);
    if (!file.Has(0, 48)) {
        report.Add(LineKind::Format, line);
        report.Problem("QCOW header truncated");
        return true;
    }
    uint32_t bits = version == 1 ? file.U8(QCOW1_CLUSTER_BITS) : file.U32(QCOW_CLUSTER_BITS, true);
    line += ", virtual size " + SizeText(file.U64(QCOW_SIZE, true));
    if (bits >= 9 && bits <= 30) line += ", clusters of " + SizeText(1ull << bits);
    else report.Problem("cluster size 2^" + std::to_string(bits) + " out of range");
    uint32_t crypt = version == 1 ? 0 : file.U32(QCOW_CRYPT, true);
    if (crypt == QCOW_CRYPT_AES) line += ", encrypted (AES)";
    if (crypt == QCOW_CRYPT_LUKS) line += ", encrypted (LUKS)";
    report.Add(LineKind::Format, line);
    uint64_t backing = file.U64(QCOW_BACKING_OFFSET, true);
    uint32_t backingSize = file.U32(QCOW_BACKING_SIZE, true);
    if (backing) {
        if (file.Has(backing, backingSize))
            report.Add(LineKind::Detail, "backing file: " + Quoted(FieldText(file, backing, backingSize, 80)));
        else
            report.Problem("backing file name lies past the end of the file");
    }
    return true;
}

bool IdentifyVdi(Reader& file, Report& report) {
    if (file.U32(VDI_SIGNATURE) != VDI_SIGNATURE_VALUE) return false;
    uint32_t version = file.U32(VDI_VERSION), type = file.U32(VDI_TYPE);
    static const char* kinds[] = {"", "dynamic", "fixed", "undo", "differencing"};
    std::string line = std::string("VDI virtual disk") + (type >= 1 && type <= 4 ? std::string(" (") + kinds[type] + ")" : "") +
                       ", version " + std::to_string(version >> 16) + "." + std::to_string(version & 0xFFFF);
    if (!file.Has(0, VDI_BLOCK_SIZE + 4)) {
        report.Add(LineKind::Format, line);
        report.Problem("VDI header truncated");
        return true;
    }
    line += ", virtual size " + SizeText(file.U64(VDI_DISK_SIZE));
    if (uint32_t block = file.U32(VDI_BLOCK_SIZE)) line += ", blocks of " + SizeText(block);
    report.Add(LineKind::Format, line);
    return true;
}

}  // namespace

bool IdentifyVirtualDisk(Reader& file, Report& report) {
    return IdentifyVhdx(file, report) || IdentifyVmdk(file, report) || IdentifyQcow(file, report) ||
           IdentifyVdi(file, report) || IdentifyVhd(file, report);
}

}  // namespace qvrc
