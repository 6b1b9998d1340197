// Audio and video that ffmpeg, sox and mpcenc wrote at build time, and
// Monkey's Audio and Musepack SV7 headers laid out from their published
// layouts with the tests' own constants (laid_out.cpp: no tool here writes
// them; ffprobe reads those layouts as the scanner does): each named with
// what a person wants of it, its damage told, a near miss not named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect_lines.h"
#include "named_lines.h"

namespace {

using expect::Bytes;
using fixtures::Builder;
using fixtures::Padded;

TEST(AudioVideoTest, RealFilesAreNamedWithTheirSound) {
    media::ExpectNamedWithTheirLines({
        {"media/tone.voc",
         {"Creative Labs voice data (VOC), version 1.20, 8-bit PCM, mono, 8000 Hz, 0.5 s"}},
        {"media/sox.voc",
         {"Creative Labs voice data (VOC), version 1.10, 8-bit PCM, mono, 8000 Hz, 0.3 s"}},
        {"media/tone.aac", {"AAC audio (ADTS), MPEG-4 LC, 8000 Hz, mono, 5 frames, 0.6 s"}},
        {"media/tone.aiff",
         {"AIFF audio, 16-bit, mono, 8000 Hz, 0.5 s", "title \"Tone\" by \"Quivarro\"",
          "comment \"QVR\""}},
        {"media/tone.aifc", {"AIFF-C audio, 8-bit, mono, 8000 Hz, 0.5 s, A-law"}},
        {"media/sox.aiff",
         {"AIFF audio, 16-bit, mono, 8000 Hz, 0.3 s", "comment \"Processed by SoX\""}},
        {"media/tone.au",
         {"Sun/NeXT audio, 16-bit linear PCM, mono, 8000 Hz, 0.5 s",
          "title \"Tone\" by \"Quivarro\""}},
        {"media/sox.au",
         {"Sun/NeXT audio, 8-bit mu-law, mono, 8000 Hz, 0.3 s", "annotation \"Processed by SoX\""}},
        {"media/sox-le.au", {"DEC audio, little-endian, 16-bit linear PCM, mono, 8000 Hz, 0.3 s"}},
        {"media/tone.wma",
         {"Windows Media audio (ASF), 0.5 s, 1 stream: WMA 2 mono 8000 Hz",
          "title \"Tone\" by \"Quivarro\"", "creator: Lavf..."}},
        {"media/clip.wmv",
         {"Windows Media video (ASF), 1.1 s, 2 streams: WMV2 64 x 48, WMA 2 mono 8000 Hz"}},
        {"media/clip.rm",
         {"RealMedia file, 1.0 s, 2 streams: RV10 64 x 48, RealAudio lpcJ mono 8000 Hz",
          "title \"Tone\" by \"Quivarro\""}},
        {"media/clip.mpg",
         {"MPEG-1 system stream, 2 streams: MPEG-1 video 64 x 48 at 24 fps, MPEG audio"}},
        {"media/clip.vob",
         {"MPEG-2 program stream, 2 streams: MPEG-2 video 64 x 48 at 25 fps, MPEG audio"}},
        {"media/tone.mpc",
         {"Musepack audio (SV8), 44100 Hz, stereo, 0.3 s", "title \"Tone\" by \"Quivarro\"",
          "creator: Musepack encoder 1.30.1"}},
    });
}

TEST(AudioVideoTest, LaidOutHeadersAreNamed) {
    expect::ExpectWholeOutputs(
        {
            {"media/monkeys.ape",
             "Monkey's Audio, version 3.99, normal compression, 16-bit, stereo, 22050 Hz, 6.9 "
             "s\r\n"},
            {"media/monkeys-old.ape",
             "Monkey's Audio, version 3.97, high compression, 16-bit, mono, 44100 Hz, 6.7 s\r\n"},
            {"media/sv7.mpc", "Musepack audio (SV7.1), 48000 Hz, stereo, 0.2 s\r\n"},
            // More data than the file holds, more frames than bytes: said, and left out.
            {"media/monkeys-frames-missing.ape",
             "Monkey's Audio, version 3.99, normal compression, 16-bit, stereo, 22050 Hz, 6.9 s\r\n"
             "problem: Monkey's Audio header states 4088 bytes of header and frames, the file has "
             "128\r\n"},
            {"media/sv7-frames-missing.mpc",
             "Musepack audio (SV7.1), 48000 Hz, stereo\r\n"
             "problem: Musepack frame count 100000 does not fit the file\r\n"},
        },
        true);
}

TEST(AudioVideoTest, DamageIsTold) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"media/damaged-voc-bad-check",
         "problem: VOC header check 0x0 does not match its version (0x111F)\r\n"},
        {"media/damaged-voc-cut-in-block",
         "8000 Hz, 0.1 s\r\nproblem: VOC block 1 (type 1) extends past the end of the file\r\n"},
        {"media/damaged-aac-cut-in-frame", "problem: ADTS frames end at offset "},
        {"media/damaged-aiff-cut-in-sound",
         "problem: AIFF form extends past the end of the file\r\n"
         "problem: AIFF chunk \"SSND\" extends past the end of the file\r\n"},
        {"media/damaged-au-cut-in-sound",
         "0.1 s\r\ntitle \"Tone\" by \"Quivarro\"\r\nproblem: Sun audio data size 8000 runs past "
         "the end of the file (944 bytes there)\r\n"},
        {"media/damaged-asf-wrong-file-size",
         "problem: ASF file properties state 1 byte, the file has "},
        {"media/damaged-rm-cut-in-stream",
         "RealMedia file, 1.0 s\r\ntitle \"Tone\" by \"Quivarro\"\r\nproblem: RealMedia chunk "
         "\"MDPR\" at offset "},
    });
}

TEST(AudioVideoTest, NearMissesAreNotNamed) {
    const expect::Output cases[] = {
        // The voice file's signature without its end byte, and moved by one.
        {"voc-text", Padded("Creative Voice File, a note"), ""},
        {"voc-moved", Padded(std::string(" Creative Voice File\x1A\x1A\x00\x14\x01\x1F\x11", 27)),
         ""},
        // Sun audio's magic in a note; its data offset inside its own header.
        {"au-text", Padded(".snd files are Sun audio"), ""},
        {"au-offset-in-header",
         Builder(64).At(0).Text(".snd").U32BE(8).U32BE(0).U32BE(1).U32BE(8000).U32BE(1).Done(), ""},
        // An IFF form of another type; an ASF header GUID a byte late.
        {"iff-8svx", Builder(64).At(0).Text("FORM").U32BE(56).Text("8SVXVHDR").Done(), ""},
        {"asf-moved",
         Builder(64)
             .At(1)
             .U32(0x75B22630)
             .U16(0x668E)
             .U16(0x11CF)
             .U32BE(0xA6D900AA)
             .U32BE(0x0062CE6C)
             .Done(),
         ""},
        // RealMedia's, Monkey's Audio's and Musepack's magic in text.
        {"rm-text", Padded(".RMF files are RealMedia"), ""},
        {"mac-address", Padded("MAC 00:11:22:33:44:55"), ""},
        {"mpc-text", Padded("MP+ is a plus"), ""},
        {"mpck-no-header", Padded("MPCKXX"), ""},
        // A pack start code whose marker bits are clear; one ADTS header
        // whose frame is not followed by another.
        {"mpeg-pack-no-markers", Builder(64).At(0).U32BE(0x000001BA).U32BE(0x20000000).Done(), ""},
        {"adts-one-frame",
         Builder(64).At(0).U8(0xFF).U8(0xF1).U8(0x6C).U8(0x40).U8(0x04).U8(0x1F).U8(0xFC).Done(),
         ""},
    };
    for (const expect::Output& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first = expect::FirstLine(Scan(c.bytes));
        for (const char* name : {"VOC", "AIFF", "audio", "ASF", "RealMedia", "Monkey", "Musepack",
                                 "MPEG", "AAC", "voice"})
            EXPECT_EQ(first.find(name), std::string::npos) << first;
    }
}

}  // namespace
