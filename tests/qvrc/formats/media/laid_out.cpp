// Images, audio and video headers laid out from their published formats
// (ISO base media and AVI have no light tool in Debian; Monkey's Audio,
// Musepack SV7 and game cartridges none at all); and real tools' media
// files damaged.
#include "damage.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fixtures::media {
namespace {

// The signature and the image header chunk up to its colour type.
Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    constexpr uint32_t IHDR_LENGTH = 13;
    return Builder()
        .Text("\x89PNG\r\n\x1A\n")
        .U32BE(IHDR_LENGTH)
        .Text("IHDR")
        .U32BE(width)
        .U32BE(height)
        .U8(depth)
        .U8(colourType)
        .Done();
}

// JPEG markers; each segment's big-endian length counts itself.
namespace jpeg {
constexpr uint8_t PREFIX = 0xFF, START = 0xD8, APP0 = 0xE0, BASELINE_FRAME = 0xC0;
}  // namespace jpeg

// A JFIF segment, then a baseline frame header for one component.
Bytes Jpeg(uint16_t width, uint16_t height) {
    constexpr uint16_t JFIF_LENGTH = 2 + 14, FRAME_LENGTH = 2 + 6 + 3;
    return Builder()
        .U8(jpeg::PREFIX)
        .U8(jpeg::START)
        .U8(jpeg::PREFIX)
        .U8(jpeg::APP0)
        .U16BE(JFIF_LENGTH)
        .Text(std::string("JFIF\0", 5))
        .Fill(0, 9)  // version, units, density, thumbnail
        .U8(jpeg::PREFIX)
        .U8(jpeg::BASELINE_FRAME)
        .U16BE(FRAME_LENGTH)
        .U8(8)
        .U16BE(height)
        .U16BE(width)
        .U8(1)       // precision, size, components
        .Fill(0, 3)  // the component's id, sampling, table
        .Done();
}

// The header and the logical screen descriptor.
Bytes Gif(uint16_t width, uint16_t height) {
    return Builder()
        .Text("GIF89a")
        .U16(width)
        .U16(height)
        .U8(0)
        .U8(0)
        .U8(0)  // flags, background colour, aspect ratio
        .Done();
}

// The file header and a BITMAPINFOHEADER's first fields.
Bytes Bmp(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    constexpr uint32_t FILE_HEADER = 14, INFO_HEADER = 40;
    return Builder(FILE_HEADER + INFO_HEADER)
        .Text("BM")
        .U32(FILE_HEADER + INFO_HEADER)
        .U16(0)
        .U16(0)  // file size, reserved
        .U32(0)  // pixel data offset: none here
        .U32(INFO_HEADER)
        .U32(static_cast<uint32_t>(width))
        .U32(static_cast<uint32_t>(height))
        .U16(1)
        .U16(bitsPerPixel)  // planes, bits per pixel
        .Done();
}

// Formats without a light tool in Debian, laid out from their published
// descriptions (synthetic): ISO base media, AVI, DEX, RTF.
Bytes Mp4(bool typed) {
    Builder b;
    size_t at = 0;
    if (typed) {
        b.At(0).U32BE(24).Text("ftypisom").U32BE(512).Text("isommp41");
        at = 24;
    }
    b.At(at)
        .U32BE(8 + 108)
        .Text("moov")
        .U32BE(108)
        .Text("mvhd")
        .U32BE(0)
        .U32BE(0)
        .U32BE(0)
        .U32BE(1000)
        .U32BE(5000)
        .Fill(0, 108 - 28);
    b.At(at + 116).U32BE(16).Text("mdat").Fill(0x42, 8);
    return b.Done();
}

Bytes Avi() {
    Builder b;
    b.At(0).Text("RIFF").U32(4 + 12 + 64 + 12 + 64).Text("AVI ");
    b.Text("LIST")
        .U32(4 + 64 + 12 + 64)
        .Text("hdrl")
        .Text("avih")
        .U32(56)
        .U32(40000)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(10)
        .U32(0)
        .U32(1)
        .U32(0)
        .U32(320)
        .U32(240)
        .Fill(0, 16);
    b.Text("LIST").U32(4 + 64).Text("strl").Text("strh").U32(56).Text("vidsMJPG").Fill(0, 48);
    return b.Done();
}

// Monkey's Audio (its SDK's header, APEInfo.h) from 3.98 on: the descriptor (its own size, the
// header's, the seek table's, the WAV header's, the frames' in two halves, the terminating bytes,
// an MD5), then the header: level, flags, blocks a frame, blocks of the last frame, frames, bits,
// channels, rate.
Bytes MonkeysAudio(uint32_t frameBytes) {
    Builder b;
    b.At(0).Text("MAC ").U16(3990).U16(0).U32(52).U32(24).U32(12).U32(0).U32(frameBytes).U32(0);
    b.U32(0).Fill(0, 16);
    b.U16(2000).U16(0).U32(73728).U32(4000).U32(3).U16(16).U16(2).U32(22050);
    b.U32(88).U32(100).U32(110).Fill(0x11, 40);  // seek table, frames
    return b.Done();
}

// Before 3.98: level, flags, channels, rate, WAV header and terminating
// bytes, frames, blocks of the last frame (294,912 blocks a frame from 3.95).
Bytes OldMonkeysAudio() {
    Builder b;
    b.At(0).Text("MAC ").U16(3970).U16(3000).U16(0).U16(1).U32(44100).U32(0).U32(0).U32(2);
    b.U32(1000).Fill(0x22, 64);
    return b.Done();
}

// Musepack SV7: "MP+", version 7.1; frames; the rate's two bits (1: 48 kHz)
// at bits 17-16 of the next little-endian word; two words of replay gain;
// true gapless and the last frame's 500 samples.
Bytes MusepackSv7(uint32_t frames) {
    return Builder()
        .Text("MP+\x17")
        .U32(frames)
        .U32(1u << 16)
        .U32(0)
        .U32(0)
        .U32(1u << 31 | 500u << 20)
        .Fill(0x33, 200)
        .Done();
}

// Game cartridges, laid out from their makers' published headers (no tool
// here writes them). The Mega Drive's (Sega's Genesis software manual):
// the 68000's stack and entry at 0, text fields from 0x100 padded with
// blanks, the checksum of the big-endian words from 0x200 at 0x18E, the
// ROM's first and last address at 0x1A0, the regions at 0x1F0.
Bytes MegaDrive(bool rightSum) {
    constexpr size_t SIZE = 0x400, SUMMED = 0x200;
    Builder b(SIZE);
    b.At(0).U32BE(0x00FFFE00).U32BE(0x200);
    b.At(0x100).Text("SEGA MEGA DRIVE (C)QVR  2020.SEP");
    b.At(0x120).Text(std::string("QVR TEST CARTRIDGE").append(30, ' '));
    b.At(0x150).Text(std::string("QVR TEST CARTRIDGE").append(30, ' ')).Text("GM 00000000-00");
    b.At(SUMMED).U32BE(0x4E7160FC);  // nop; bra.s to itself
    b.At(0x1A0).U32BE(0).U32BE(SIZE - 1).U32BE(0xFF0000).U32BE(0xFFFFFF);
    b.At(0x1F0).Text("JUE             ");
    Bytes bytes = b.Done();
    uint32_t sum = 0;
    for (size_t i = SUMMED; i < SIZE; i += 2) sum += bytes[i] << 8 | bytes[i + 1];
    return b.At(0x18E).U16BE(rightSum ? sum & 0xFFFF : 0x1234).Done();
}

// The Master System's and Game Gear's (as SMS Power! documents the BIOS's
// reading): "TMR SEGA" in the last 16 bytes of the first 8, 16 or 32 KiB,
// the sum of every other byte (le16) at +10, the BCD product code at +12,
// the version below it, region (4: Master System export, 6: Game Gear
// export) and size code (0xC: 32 KiB, 0xA: 8 KiB) in the last byte.
Bytes SegaTmr(size_t size, uint8_t region, uint8_t sizeCode) {
    Builder b(size);
    b.At(0).U8(0xF3).U8(0xED).U8(0x56).U8(0xC3);  // di; im 1; jp ...
    size_t header = size - 16;
    Bytes bytes = b.Done();
    uint32_t sum = 0;
    for (size_t i = 0; i < header; ++i) sum += bytes[i];
    return b.At(header)
        .Text("TMR SEGA")
        .At(header + 10)
        .U16(sum & 0xFFFF)
        .U8(0x26)
        .U8(0x70)
        .U8(0x01)
        .U8(region << 4 | sizeCode)
        .Done();
}

// An MSX cartridge (the MSX2 Technical Handbook): "AB", the addresses of
// the initialisation, statement and device code and of a BASIC program,
// six reserved zeros; 16 KiB mapped at 0x4000.
Bytes Msx() {
    return Builder(0x4000)
        .At(0)
        .Text("AB")
        .U16(0x4010)
        .U16(0)
        .U16(0)
        .U16(0)
        .At(0x10)
        .U8(0xC3)
        .U16(0x4010)
        .Done();
}

// A PCjr cartridge as dumpers write it: the signature line, a line of
// text, the header padded to 512 bytes; then an 8 KiB ROM, which starts
// as every PC option ROM does (55 AA, its length in 512-byte blocks).
Bytes Pcjr(size_t romBytes) {
    Builder b(512 + romBytes);
    b.At(0).Text("PCjr Cartridge image file\r\nQVR test cartridge\r\n");
    b.At(512).U8(0x55).U8(0xAA).U8(16).U8(0xCB);  // 16 blocks; retf
    return b.Done();
}

const std::vector<Damage> DAMAGES = {
    {"media/icon.ico", "ico-cut-in-image", 100, 0, ""},
    {"media/pointer.cur", "cur-huge-image-size", KEEP, 6 + 8, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"media/picture.tif", "tiff-huge-directory-offset", KEEP, 4,
     std::string("\xFF\xFF\xFF\x7F", 4)},
    {"media/picture.tif", "tiff-cut-in-directory", 800, 0, ""},
    {"media/tone.wav", "wav-cut-in-format", 30, 0, ""},
    {"media/tone.flac", "flac-cut-in-streaminfo", 20, 0, ""},
    {"media/tone.flac", "flac-cut-in-metadata", 100, 0, ""},
    {"media/tone.ogg", "ogg-cut-in-page", 40, 0, ""},
    {"media/tone.mp3", "mp3-cut-in-tag", 60, 0, ""},
    {"media/lossless.webp", "webp-cut-in-chunk", 20, 0, ""},
    {"media/tone.voc", "voc-bad-check", KEEP, 24, std::string("\x00\x00", 2)},
    {"media/tone.voc", "voc-cut-in-block", 1000, 0, ""},
    {"media/tone.aac", "aac-cut-in-frame", 1400, 0, ""},
    {"media/tone.aiff", "aiff-cut-in-sound", 100, 0, ""},
    {"media/tone.au", "au-cut-in-sound", 1000, 0, ""},
    // The file properties object comes first in the header; its file size
    // follows its own 24-byte head and the 16-byte file id.
    {"media/tone.wma", "asf-wrong-file-size", KEEP, 30 + 24 + 16,
     std::string("\x01\0\0\0\0\0\0\0", 8)},
    {"media/clip.rm", "rm-cut-in-stream", 120, 0, ""},
    {"media/icon.icns", "icns-cut-in-element", 1000, 0, ""},
    {"media/image.xcf", "xcf-cut-in-layers", 400, 0, ""},
    {"media/brush.gbr", "gbr-cut-in-pixels", 60, 0, ""},
    // The codestream box follows the 12-byte signature box and the 20-byte
    // file type box; its size is its first field.
    {"media/boxed.jxl", "jxl-box-too-long", KEEP, 12 + 20, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"media/image.jxr", "jxr-cut-in-image", 600, 0, ""},
    {"media/image.exr", "exr-cut-in-header", 200, 0, ""},
    {"media/image.fits", "fits-cut-in-data", 3000, 0, ""},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"mp4", Mp4(true)},
        {"mov-bare", Mp4(false)},
        {"mp4-cut",
         [] {
             Bytes b = Mp4(true);
             b.resize(60);
             return b;
         }()},
        {"avi", Avi()},
        {"avi-cut",
         [] {
             Bytes b = Avi();
             b.resize(40);
             return b;
         }()},
        {"png", Png(640, 480, 8, 6)},  // colour type 6: RGB with alpha
        {"jpeg", Jpeg(1024, 768)},
        {"jpeg-bad-segment", Builder()
                                 .U8(jpeg::PREFIX)
                                 .U8(jpeg::START)
                                 .U8(jpeg::PREFIX)
                                 .U8(jpeg::APP0)
                                 .U16BE(0)
                                 .Done()},
        {"gif", Gif(320, 200)},
        {"bmp", Bmp(16, -8, 24)},  // a negative height: rows stored top-down
        {"weak-icon-header", Builder(22).At(0).U16(0).U16(1).U16(1).Done()},
        {"monkeys.ape", MonkeysAudio(40)},
        {"monkeys-old.ape", OldMonkeysAudio()},
        {"monkeys-frames-missing.ape", MonkeysAudio(4000)},
        {"sv7.mpc", MusepackSv7(10)},
        {"sv7-frames-missing.mpc", MusepackSv7(100000)},
        {"megadrive.md", MegaDrive(true)},
        {"megadrive-bad-sum.md", MegaDrive(false)},
        {"mastersystem.sms", SegaTmr(0x8000, 4, 0xC)},
        {"gamegear.gg", SegaTmr(0x2000, 6, 0xA)},
        {"msx.rom", Msx()},
        {"pcjr.jrc", Pcjr(8192)},
        {"pcjr-cut.jrc", Pcjr(1024)},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::media
