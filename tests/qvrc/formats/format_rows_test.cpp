// Formats that no tool here writes, laid out from their published headers
// with the tests' own constants: each must be named on the first line, and
// a near miss must not be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "scan_text.h"
#include "systems_fixtures.h"

namespace {

using fixtures::Builder;
using fixtures::Bytes;
using fixtures::systems::Padded;

struct Laid {
    const char* name;
    Bytes bytes;
    const char* firstLine;
};

// The header and its three tracks, each an empty chunk.
Bytes Midi() {
    Builder b;
    b.At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480);
    for (int track = 0; track < 3; ++track) b.Text("MTrk").U32BE(0);
    return b.Done();
}

Bytes Wad() {
    Builder b(12 + 4 + 32);
    b.At(0).Text("PWAD").U32(2).U32(16).At(16).U32(12).U32(4).Text("MAP01").At(32).U32(12).U32(0).Text("THINGS");
    return b.Done();
}

// A LoROM header at 0x7FC0: title, map mode, sizes, then the checksum's
// complement and the checksum, which add up to 0xFFFF.
Bytes Snes() {
    Builder b(0x8000);
    b.At(0x7FC0).Text("QVR TEST CART        ").U8(0x20).U8(0).U8(8).U8(0).U8(1).U8(0).U8(0)
        .U16(0x1234 ^ 0xFFFF).U16(0x1234);
    return b.Done();
}

// An EBML header: its ID, a size, then DocType "webm" and DocTypeVersion 2.
Bytes Webm() {
    return Builder(0).At(0).U32BE(0x1A45DFA3).U8(0x8B).U16BE(0x4282).U8(0x84).Text("webm")
        .U16BE(0x4287).U8(0x81).U8(2).Done();
}

Bytes At(size_t offset, const Bytes& mark, size_t size) {
    Bytes bytes(size, 0xC3);
    std::copy(mark.begin(), mark.end(), bytes.begin() + offset);
    return bytes;
}

TEST(FormatRowsTest, LaidOutFormatsAreNamed) {
    const Laid cases[] = {
        {"midi", Midi(), "MIDI music, format 1, 3 tracks, 480 ticks per quarter note"},
        {"wad", Wad(), "Doom WAD (PWAD), 2 lumps"},
        {"snes", Snes(), "Super Nintendo ROM (LoROM), title \"QVR TEST CART\", 256 KiB"},
        {"webm", Webm(), "WebM media, version 2"},
        {"swf", Padded(std::string("FWS\x0A", 4)), "Flash movie (SWF), version 10"},
        {"swf-lzma", Padded(std::string("ZWS\x0D", 4)), "Flash movie (SWF, LZMA-compressed), version 13"},
        {"flv", Padded(std::string("FLV\x01\x05", 5)), "Flash video (FLV)"},
        {"dicom", At(128, Builder(0).At(0).Text("DICM").Done(), 256), "DICOM medical image"},
        {"amr", Padded("#!AMR\n"), "AMR audio (narrowband)"},
        {"amr-wb", Padded("#!AMR-WB\n"), "AMR audio (wideband)"},
        {"dsf", Builder(64).At(0).Text("DSD ").U64(28).Done(), "DSD audio (DSF)"},
        {"dsdiff", Builder(64).At(0).Text("FRM8").U64BE(50).Text("DSD ").Done(), "DSD audio (DSDIFF)"},
        {"rifx", Builder(64).At(0).Text("RIFX").U32BE(56).Text("WAVEfmt ").Done(), "WAV audio, big-endian (RIFX)"},
        {"bpg", Padded("BPG\xFB"), "BPG image"},
        {"flif", Padded("FLIF"), "FLIF image"},
        {"psid", Builder(124).At(0).Text("PSID").U16BE(2).Done(), "Commodore 64 SID tune (PSID), version 2"},
        {"spc", Padded("SNES-SPC700 Sound File Data v0.30"), "SNES SPC700 sound file"},
        {"nes", Builder(16).At(0).Text("NES\x1A").U8(2).U8(1).Done(), "NES ROM (iNES)"},
        {"n64", Builder(64).At(0).U32BE(0x80371240).Done(), "Nintendo 64 ROM (big-endian)"},
        {"uf2", Builder(512).At(0).U32(0x0A324655).U32(0x9E5D5157).At(508).U32(0x0AB16F30).Done(),
         "UF2 firmware image"},
        {"xclbin", Padded(std::string("xclbin2\0", 8)), "Xilinx FPGA container (xclbin)"},
        {"fit", Builder(32).At(0).U8(14).U8(0x10).U16(2132).U32(100).Text(".FIT").Done(), "Garmin FIT activity data"},
        {"bgcode", Builder(16).At(0).Text("GCDE").U32(1).Done(), "binary G-code, version 1"},
        // Three tracks claimed, one there: the count is left out (and is a problem).
        {"midi-tracks-missing",
         Builder(22).At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480).Text("MTrk").Done(),
         "MIDI music, format 1, 480 ticks per quarter note"},
        // The EFI GUID for X.509 entries, as the firmware stores it.
        {"efi-x509", Builder(64).At(0).U32(0xA5C059A1).U16(0x94E4).U16(0x4AA7)
                         .U8(0x87).U8(0xB5).U8(0xAB).U8(0x15).U8(0x5C).U8(0x2B).U8(0xF0).U8(0x72).Done(),
         "EFI signature list (X.509 certificates)"},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.firstLine) << text;
    }
}

TEST(FormatRowsTest, NearMissesAreNotNamed) {
    const Laid cases[] = {
        // A MIDI header without its first track; a WAD whose directory lies past the end.
        {"midi-no-track", Builder(22).At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480).Done(), ""},
        {"wad-outside", Builder(16).At(0).Text("IWAD").U32(100).U32(8).Done(), ""},
        // A ROM-sized file whose checksum and complement do not add up.
        {"snes-bad-sum", Builder(0x8000).At(0x7FC0).Text("QVR TEST CART        ").At(0x7FD7).U8(8)
                             .U16(0x1111).U16(0x1234).Done(), ""},
        {"netpbm-word", Padded("P6 is a name, not an image"), ""},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        std::string first = text.substr(0, text.find("\r\n"));
        for (const char* name : {"MIDI", "WAD", "Nintendo", "Netpbm"})
            EXPECT_EQ(first.find(name), std::string::npos) << text;
    }
}

}  // namespace
