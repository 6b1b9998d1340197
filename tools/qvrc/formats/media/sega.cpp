// Sega cartridge images: the Mega Drive's (Genesis, 32X) header at 0x100
// with its titles, serial, regions and checksum; the Master System's and
// Game Gear's "TMR SEGA" header with its product code, region, size and
// checksum.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The Mega Drive's header: after the 68000's vectors, text fields padded
// with blanks, then the ROM's and RAM's address ranges, big-endian.
struct MegaDriveHeader {
    char system[16], copyright[16], domesticTitle[48], overseasTitle[48], serial[14];
    Be16 checksum;
    char devices[16];
    Be32 romStart, romEnd, ramStart, ramEnd;
    char sram[12], modem[12], memo[40], regions[16];
};
static_assert(sizeof(MegaDriveHeader) == 0x100 && offsetof(MegaDriveHeader, checksum) == 0x8E);
static_assert(offsetof(MegaDriveHeader, romStart) == 0xA0 &&
              offsetof(MegaDriveHeader, regions) == 0xF0);
constexpr uint64_t MEGA_DRIVE_HEADER = 0x100, MEGA_DRIVE_SUMMED = 0x200;
constexpr uint64_t SUM_LIMIT = 16ull << 20;
constexpr size_t SUM_BLOCK = 64 * 1024;

// The big-endian 16-bit words of [from, to), added up.
uint16_t WordSum(Reader& file, uint64_t from, uint64_t to) {
    uint32_t sum = 0;
    for (uint64_t at = from; at < to; at += SUM_BLOCK) {
        std::vector<uint8_t> block = file.Block(at, std::min<uint64_t>(SUM_BLOCK, to - at));
        for (size_t i = 0; i + 1 < block.size(); i += 2) sum += block[i] << 8 | block[i + 1];
    }
    return static_cast<uint16_t>(sum);
}

}  // namespace

// "SEGA" at 0x100 is weak: the ROM must start at 0 and end inside the
// file, past the header.
bool IdentifyMegaDrive(Reader& file, Report& report) {
    MegaDriveHeader h;
    if (!file.Matches(MEGA_DRIVE_HEADER, "SEGA") || !file.Read(MEGA_DRIVE_HEADER, h)) return false;
    uint64_t end = uint64_t(h.romEnd.Value()) + 1;
    if (h.romStart.Value() != 0 || end < MEGA_DRIVE_SUMMED || end > file.Size() || end > SUM_LIMIT)
        return false;
    std::string system = FieldText(report.texts, h.system);
    std::string kind =
        system.find("32X") != std::string::npos ? "Sega Mega Drive 32X ROM" : "Sega Mega Drive ROM";
    std::string title = FieldText(report.texts, h.overseasTitle, 48);
    if (title.empty()) title = FieldText(report.texts, h.domesticTitle, 48);
    std::string line = kind + (title.empty() ? "" : ", " + Quoted(title));
    std::string serial = FieldText(report.texts, h.serial);
    if (!serial.empty()) line += ", serial " + serial;
    std::string regions = FieldText(report.texts, h.regions, 16);
    if (!regions.empty()) line += ", regions " + regions;
    report.Add(LineKind::Format, line + ", " + SizeText(end));
    std::string copyright = FieldText(report.texts, h.copyright);
    if (!copyright.empty()) report.Add(LineKind::Detail, "copyright " + Quoted(copyright));
    uint16_t sum = WordSum(file, MEGA_DRIVE_SUMMED, end);
    if (sum != h.checksum.Value())
        report.Problem("Mega Drive header checksum " + Hex(h.checksum.Value()) +
                       " does not match the ROM's words (" + Hex(sum) + ")");
    return true;
}

namespace {

// The Master System's and Game Gear's header: the last 16 bytes of the
// first 8, 16 or 32 KiB. The product code is BCD (its fifth digit in the
// top nibble of the version byte); the region and the size code share the
// last byte.
struct SegaTmrHeader {
    char magic[8];  // "TMR SEGA"
    uint8_t reserved[2];
    Le16 checksum;
    uint8_t product[2], productAndVersion, regionAndSize;
};
static_assert(sizeof(SegaTmrHeader) == 16);
constexpr uint64_t TMR_PLACES[] = {0x7FF0, 0x3FF0, 0x1FF0};
constexpr uint8_t REGION_SMS_JAPAN = 3, REGION_SMS_EXPORT = 4, REGION_GG_INTERNATIONAL = 7;

// The ROM size a size code gives, 0 for codes that give none.
uint64_t TmrSize(uint8_t code) {
    static const uint64_t kib[16] = {256, 512, 1024, 0, 0, 0, 0, 0, 0, 0, 8, 16, 32, 48, 64, 128};
    return kib[code] * 1024;
}

std::string Bcd(uint8_t byte) {
    return std::string(1, char('0' + (byte >> 4))) + char('0' + (byte & 0xF));
}

// The bytes the size code covers, the header's own left out, added up.
uint16_t ByteSum(Reader& file, uint64_t header, uint64_t size) {
    uint32_t sum = 0;
    for (uint64_t at = 0; at < size; at += SUM_BLOCK) {
        std::vector<uint8_t> block = file.Block(at, std::min<uint64_t>(SUM_BLOCK, size - at));
        for (size_t i = 0; i < block.size(); ++i)
            if (at + i < header || at + i >= header + sizeof(SegaTmrHeader)) sum += block[i];
    }
    return static_cast<uint16_t>(sum);
}

}  // namespace

// Eight bytes at one of three places: the region must be one that exists
// and the product code decimal.
bool IdentifySegaTmr(Reader& file, Report& report) {
    uint64_t at = 0;
    SegaTmrHeader h;
    for (uint64_t place : TMR_PLACES)
        if (!at && file.Matches(place, "TMR SEGA")) at = place;
    if (!at || !file.Read(at, h)) return false;
    uint8_t region = h.regionAndSize >> 4;
    uint64_t size = TmrSize(h.regionAndSize & 0xF);
    if (region < REGION_SMS_JAPAN || region > REGION_GG_INTERNATIONAL) return false;
    static const char* regions[] = {"Japan", "export", "Japan", "export", "international"};
    bool gameGear = region > REGION_SMS_EXPORT;
    for (uint8_t b : h.product)
        if ((b >> 4) > 9 || (b & 0xF) > 9) return false;
    std::string product =
        (h.productAndVersion >> 4 ? std::to_string(h.productAndVersion >> 4) : "") +
        Bcd(h.product[1]) + Bcd(h.product[0]);
    std::string line = std::string(gameGear ? "Sega Game Gear ROM (" : "Sega Master System ROM (") +
                       regions[region - REGION_SMS_JAPAN] + "), product " + product + ", version " +
                       std::to_string(h.productAndVersion & 0xF);
    report.Add(LineKind::Format, line + ", " + SizeText(file.Size()));
    // Only the export Master System's start-up code checks the sum; the
    // others' ROMs often carry none.
    if (region != REGION_SMS_EXPORT || !size) return true;
    if (size > file.Size()) {
        report.Problem("Master System header states a " + SizeText(size) + " ROM, the file has " +
                       SizeText(file.Size()));
        return true;
    }
    uint16_t sum = ByteSum(file, at, size);
    if (sum != h.checksum.Value())
        report.Problem("Master System header checksum " + Hex(h.checksum.Value()) +
                       " does not match the ROM's bytes (" + Hex(sum) + ")");
    return true;
}

}  // namespace qvrc
