// The media family on images, audio and video that real tools made at
// build time, and on headers laid out from the published formats with the
// tests' own constants (MIDI, WAD, SNES): each named on the first line, a
// near miss not.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;
using fixtures::Builder;
using fixtures::Padded;

// The header and its three tracks, each an empty chunk.
Bytes Midi() {
    Builder b;
    // The length 6 covers the three 16-bit fields after it: format 1, 3 tracks and 480 ticks. The
    // numbers are big-endian, unlike those of the WAD and SNES headers below.
    b.At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480);
    // The chunks follow the 14-byte header directly, each 8 bytes: the mark and a length of 0. The
    // header's track count must match the number of rounds here, or the expected "3 tracks" no
    // longer holds.
    for (int track = 0; track < 3; ++track) b.Text("MTrk").U32BE(0);
    return b.Done();
}

// A WAD of two lumps. The 12-byte header gives the lump count and the directory's offset, and each
// 16-byte directory entry holds a lump's offset, its size and a name of up to 8 characters.
Bytes Wad() {
    // 12 bytes of header, 4 of lump data and two directory entries of 16 make 48 bytes, so the
    // directory runs from 16 exactly to the end.
    Builder b(12 + 4 + 32);
    // "MAP01" fills 5 of its 8 name bytes, from 24 to 28, so the jump to 32 is needed: without it
    // the second entry's offset would land inside the first one's name.
    b.At(0)
        .Text("PWAD")
        .U32(2)
        .U32(16)
        .At(16)
        .U32(12)
        .U32(4)
        .Text("MAP01")
        .At(32)
        .U32(12)
        .U32(0)
        .Text("THINGS");
    return b.Done();
}

// A LoROM header at 0x7FC0: title, map mode, sizes, then the checksum's
// complement and the checksum, which add up to 0xFFFF.
Bytes Snes() {
    Builder b(0x8000);
    // The title must stay padded to 21 bytes, which puts the map mode at 0x7FD5, the size byte at
    // 0x7FD7 and the complement at 0x7FDC. The size byte 8 means 1 << 8 = 256 KiB, the size the
    // test expects although the file itself has 32 KiB. The complement is 0x1234 ^ 0xFFFF =
    // 0xEDCB, and 0xEDCB + 0x1234 = 0xFFFF.
    b.At(0x7FC0)
        .Text("QVR TEST CART        ")
        .U8(0x20)
        .U8(0)
        .U8(8)
        .U8(0)
        .U8(1)
        .U8(0)
        .U8(0)
        .U16(0x1234 ^ 0xFFFF)
        .U16(0x1234);
    return b.Done();
}

// The MP3 rows take one sample rate from each MPEG version: 44100 Hz for MPEG-1, 22050 for MPEG-2
// and 8000 for MPEG-2.5. The ID3v2.3 and ID3v1 rows expect the same title and artist, though the
// two tags are laid out differently.
TEST(MediaTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"media/icon.ico", "Windows icon, 1 image: 16x16 8-bit", ""},
        {"media/pointer.cur", "Windows cursor, 1 image: 16x16 8-bit (hotspot 3,5)", ""},
        {"media/picture.tif", "TIFF image, little-endian, 16 x 16, RGB, PackBits", ""},
        {"media/tone.wav", "WAV audio, PCM, 16-bit, stereo, 44100 Hz, 1.0 s", ""},
        {"media/tone.flac", "FLAC audio, 44100 Hz, 16-bit, stereo, 1.0 s",
         "title \"Tone\" by \"Quivarro\""},
        {"media/tone.ogg", "Ogg Vorbis audio, 44100 Hz, stereo", "title \"Tone\" by \"Quivarro\""},
        {"media/tone.mp3",
         "MP3 audio with an ID3v2.3 tag, MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo",
         "title \"Tone\" by \"Quivarro\""},
        {"media/tone-id3v1.mp3",
         "MP3 audio with an ID3v1 tag, MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo",
         "title \"Tone\" by \"Quivarro\""},
        {"media/lossless.webp", "WebP image, 16 x 16, lossless", ""},
        {"media/lossy.webp", "WebP image, 16 x 16, lossy", ""},
        {"media/tone-mpeg2.mp3", "MP3 audio, MPEG-2 layer III, 64 kbit/s, 22050 Hz, stereo", ""},
        {"media/tone-mpeg25.mp3", "MP3 audio, MPEG-2.5 layer III, 24 kbit/s, 8000 Hz, stereo", ""},
        {"media/tone.mp2", "MPEG audio (MP2), MPEG-1 layer II, 192 kbit/s, 44100 Hz, stereo", ""},
        {"media/plain.pbm", "Netpbm image (PBM, ASCII), 8 x 4", ""},
        {"media/raw.ppm", "Netpbm image (PPM, raw), 8 x 4, maxval 255", ""},
        {"media/animated.png", "PNG image, 8 x 4, 8-bit palette, animated, 2 frames", ""},
        {"media/image.psd", "Photoshop image (PSD), 8 x 4, 8-bit indexed, 1 channel", ""},
        {"media/image.jp2", "JPEG 2000 image (JP2)", ""},
        {"media/subtitle.mkv", "Matroska media, version 4", ""},
    });
}

// The expected texts carry their CR LF because the output is compared whole, so an added line
// fails here too. The OS/2 bitmap must read just like the ordinary one.
TEST(MediaTest, NamesWhatRealToolsWrite) {
    expect::ExpectWholeOutputs(
        {
            {"media/real-palette.png", "PNG image, 64 x 48, 1-bit palette\r\n"},
            {"media/real-rgb.png", "PNG image, 64 x 48, 8-bit RGB\r\n"},
            {"media/real.jpg", "JPEG image, 64 x 48, baseline\r\n"},
            {"media/real-progressive.jpg", "JPEG image, 64 x 48, progressive\r\n"},
            {"media/real.gif", "GIF image, version 87a, 64 x 48\r\n"},
            {"media/real.bmp", "BMP image, 64 x 48, 24 bits per pixel\r\n"},
            {"media/real-os2.bmp", "BMP image, 64 x 48, 24 bits per pixel\r\n"},
        },
        false);
}

TEST(MediaTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    // The cut MP4 expects its problem line with no identification before it, while the JPEG and
    // the AVI are still named first.
    expect::ExpectProblemsOnlyWhenAsked({
        {"media/jpeg-bad-segment", "JPEG image\r\nproblem: JPEG segment of length 0\r\n"},
        {"media/mp4-cut", "problem: box \"moov\" extends past the end of the file\r\n"},
        {"media/avi-cut", "AVI video\r\nproblem: AVI main header missing or truncated\r\n"},
    });
}

TEST(MediaTest, LaidOutMusicGamesAndRomsAreNamed) {
    // In the last case, 22 bytes are the 14-byte header and room for one 8-byte chunk header.
    const expect::Output cases[] = {
        {"midi", Midi(), "MIDI music, format 1, 3 tracks, 480 ticks per quarter note"},
        {"wad", Wad(), "Doom WAD (PWAD), 2 lumps"},
        {"snes", Snes(), "Super Nintendo ROM (LoROM), title \"QVR TEST CART\", 256 KiB"},
        // Three tracks claimed, one there: the count is left out (and is a problem).
        {"midi-tracks-missing",
         Builder(22).At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480).Text("MTrk").Done(),
         "MIDI music, format 1, 480 ticks per quarter note"},
    };
    for (const expect::Output& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        // The first line must match in full, so a lost or added detail fails; the whole output is
        // printed to show what came instead.
        EXPECT_EQ(expect::FirstLine(text), c.expected) << text;
    }
}

TEST(MediaTest, NearMissesAreNotNamed) {
    // The MIDI case has the same size and header as the accepted one with missing tracks and lacks
    // just its "MTrk". The WAD's directory starts inside the file, at 8, but 100 entries of 16
    // bytes would end at 1608 in a file of 16. The Netpbm text opens with "P6" and a blank as a
    // raw PPM may, then has a word where the width belongs.
    const expect::Output cases[] = {
        // A MIDI header without its first track; a WAD whose directory lies past the end.
        {"midi-no-track",
         Builder(22).At(0).Text("MThd").U32BE(6).U16BE(1).U16BE(3).U16BE(480).Done(), ""},
        {"wad-outside", Builder(16).At(0).Text("IWAD").U32(100).U32(8).Done(), ""},
        // A ROM-sized file whose checksum and complement do not add up.
        {"snes-bad-sum",
         Builder(0x8000)
             .At(0x7FC0)
             .Text("QVR TEST CART        ")
             .At(0x7FD7)
             .U8(8)
             .U16(0x1111)
             .U16(0x1234)
             .Done(),
         ""},
        {"netpbm-word", Padded("P6 is a name, not an image"), ""},
    };
    // Each case is held against all four names, so being taken for another of these formats fails
    // too. A near miss of a further format needs its name in this list.
    for (const expect::Output& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        std::string first = expect::FirstLine(text);
        for (const char* name : {"MIDI", "WAD", "Nintendo", "Netpbm"})
            EXPECT_EQ(first.find(name), std::string::npos) << text;
    }
}

TEST(MediaTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    // The icon header's 22 bytes are just enough for a 6-byte icon directory and one 16-byte
    // entry, with no image behind them. The two movies show what the "ftyp" box decides: with it
    // the file is MP4 with its brands, without it a QuickTime movie.
    expect::ExpectWholeOutputs(
        {
            {"media/weak-icon-header", "unknown binary data, 22 bytes\r\n"},
            {"media/mp4",
             "MP4 media (ISO base media), brand \"isom\" version 512, compatible isom mp41\r\n"
             "duration 5.0 s\r\nboxes: ftyp moov mdat\r\n"},
            {"media/mov-bare", "QuickTime movie\r\nduration 5.0 s\r\nboxes: moov mdat\r\n"},
            {"media/avi",
             "AVI video, 320 x 240, 25.00 frames per second, 10 frames, 1 stream, codec "
             "\"MJPG\"\r\n"},
            {"media/png", "PNG image, 640 x 480, 8-bit RGBA\r\n"},
            {"media/jpeg", "JPEG image, 1024 x 768, baseline\r\n"},
            {"media/gif", "GIF image, version 89a, 320 x 200\r\n"},
            {"media/bmp", "BMP image, 16 x 8, 24 bits per pixel\r\n"},
        },
        true);
}

}  // namespace
