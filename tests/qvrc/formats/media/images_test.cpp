// Images that png2icns, cjxl, JxrEncApp, oiiotool, ImageMagick, netpbm and
// GIMP wrote at build time: each named with its size and kind, its damage
// told, a near miss not named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect_lines.h"
#include "named_lines.h"

namespace {

using expect::Bytes;
using fixtures::Builder;
using fixtures::Padded;

TEST(ImagesTest, RealFilesAreNamedWithTheirSizeAndKind) {
    media::ExpectNamedWithTheirLines({
        {"media/icon.icns", {"Apple icon (ICNS), 4 elements: 16x16 is32 s8mk, 32x32 il32 l8mk"}},
        {"media/image.jxl", {"JPEG XL image (codestream), 32 x 32, 8-bit RGB"}},
        {"media/grey.jxl", {"JPEG XL image (codestream), 40 x 24, 8-bit grayscale"}},
        {"media/boxed.jxl", {"JPEG XL image (container), 16 x 16, 8-bit RGB"}},
        {"media/image.jxr", {"JPEG XR image, 32 x 32, 24-bit BGR"}},
        {"media/image.exr",
         {"OpenEXR image, version 2, scanline, 32 x 32, 3 channels (B G R) half, ZIP compression",
          "creator: OpenImageIO ... : oiiotool small32.png -d half ..."}},
        {"media/image.hdr", {"Radiance HDR image, 32 x 32, RGBE"}},
        {"media/image.fits",
         {"FITS image, 16 x 16 x 3, 8-bit integer", "history \"Created by pnmtofits.\""}},
        {"media/image16.fits", {"FITS image, 16 x 16 x 3, 16-bit integer"}},
        {"media/image.xcf",
         {"GIMP image (XCF), version 11, 8 x 8, RGB, 8-bit perceptual, 2 layers"}},
        {"media/brush.gbr", {"GIMP brush, 8 x 8, grayscale, spacing 10%, name \"qvr brush\""}},
        {"media/pattern.pat", {"GIMP pattern, 8 x 8, grayscale, name \"qvr pattern\""}},
        {"media/pencil.gih",
         {"GIMP brush pipe (animated brush), 12 brushes, the first 16 x 32, name \"Pencil 03\""}},
        {"media/block.vbr", {"GIMP parametric brush, version 1.5, square, name \"2. Block 01\""}},
    });
}

TEST(ImagesTest, DamageIsTold) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"media/damaged-icns-cut-in-element",
         "problem: ICNS length 1580 runs past the end of the file, 1000\r\n"
         "problem: ICNS element \"l8mk\" at offset 548 does not fit the file's length\r\n"},
        {"media/damaged-xcf-cut-in-layers",
         "problem: XCF properties or layer offsets run past the end of the file\r\n"},
        {"media/damaged-gbr-cut-in-pixels",
         "problem: GIMP brush's pixels run past the end of the file\r\n"},
        {"media/damaged-jxl-box-too-long",
         "JPEG XL image (container)\r\nproblem: JPEG XL box \"jxlc\" at offset 32 does not fit the "
         "file\r\n"},
        {"media/damaged-jxr-cut-in-image", "problem: JPEG XR image data of "},
        {"media/damaged-exr-cut-in-header",
         "problem: OpenEXR header runs past the end of the file\r\n"},
        {"media/damaged-fits-cut-in-data",
         "problem: FITS primary data of 2880 bytes runs past the end of the file\r\n"},
    });
}

// A bare JPEG XL size header whose width, at a ratio of 2:1 to a height of
// 2^30, is more than the format allows: two bytes of signature, then
// div8 = 0, the U32's fourth way (30 bits, plus one) all ones, ratio 7.
Bytes JpegXlTooWide() {
    return Builder(16).At(0).U8(0xFF).U8(0x0A).U8(0xFE).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).Done();
}

TEST(ImagesTest, NearMissesAreNotNamed) {
    const expect::Output cases[] = {
        {"icns-text", Padded("icns are Apple's icons"), ""},
        {"xcf-bad-version", Padded(std::string("gimp xcf vXYZ\0", 14)), ""},
        {"xcf-text", Padded("gimp xcf files hold layers"), ""},
        // GIMP's brush mark at 20 with a header size that ends on no NUL.
        {"gbr-no-name",
         Builder(64)
             .At(0)
             .U32BE(29)
             .U32BE(2)
             .U32BE(8)
             .U32BE(8)
             .U32BE(1)
             .Text("GIMP")
             .U32BE(10)
             .Text("X")
             .Done(),
         ""},
        // A pattern's mark with a version that is none of the pattern's.
        {"pat-version-2",
         Builder(64).At(0).U32BE(27).U32BE(2).U32BE(8).U32BE(8).U32BE(1).Text("GPATqv").Done(), ""},
        {"jxl-too-wide", JpegXlTooWide(), ""},
        {"jxl-other-brand",
         Builder(64).At(0).U32BE(12).Text("JXL \r\n\x87\n").U32BE(20).Text("ftypabcd").Done(), ""},
        {"jxr-directory-outside", Builder(16).At(0).Text("II").U8(0xBC).U8(1).U32(4096).Done(), ""},
        {"exr-version-3", Builder(64).At(0).U32(20000630).U32(3).Done(), ""},
        // A brush pipe's two lines with no brush after them; VBR's mark alone.
        {"gih-no-brush", Padded("Name\n4 ncells:4 cellwidth:8\n", 128), ""},
        {"vbr-no-version", Padded("GIMP-VBR\nnotes\n"), ""},
        {"hdr-no-resolution", Padded("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\nno size here\n"), ""},
        {"fits-bad-bitpix",
         Padded("SIMPLE  =                    T" + std::string(50, ' ') +
                    "BITPIX  =                   12" + std::string(49, ' '),
                200),
         ""},
    };
    for (const expect::Output& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first = expect::FirstLine(Scan(c.bytes));
        for (const char* name :
             {"ICNS", "GIMP", "XCF", "JPEG XL", "JPEG XR", "OpenEXR", "Radiance", "FITS", "image"})
            EXPECT_EQ(first.find(name), std::string::npos) << first;
    }
}

}  // namespace
