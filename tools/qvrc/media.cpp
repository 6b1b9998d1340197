// PDF documents and images.
#include <string>

#include "formats.h"

namespace qvrc {
namespace {

// Fill bytes use up steps too. At the limit the walk just stops, and the image is reported without
// its size.
constexpr int JPEG_SEGMENT_LIMIT = 1000;

std::string Size(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool IdentifyPdf(Reader& file, Report& report) {
    if (!file.Matches(0, "%PDF-", 5)) return false;
    // Leading digits and dots make up the version, so "1.7" followed by a line end gives "1.7".
    std::vector<uint8_t> head = file.Block(5, 8);
    std::string version;
    for (uint8_t c : head) {
        if ((c < '0' || c > '9') && c != '.') break;
        version += static_cast<char>(c);
    }
    report.Add(LineKind::Format, "PDF document" + (version.empty() ? "" : ", version " + version));
    // The marker is looked for in the last 1024 bytes only, or in the whole of a smaller file.
    uint64_t tail = file.Size() > 1024 ? file.Size() - 1024 : 0;
    std::vector<uint8_t> end = file.Block(tail, 1024);
    if (std::string(end.begin(), end.end()).find("%%EOF") == std::string::npos)
        report.Problem("no %%EOF marker at the end (truncated?)");
    return true;
}

bool IdentifyPng(Reader& file, Report& report) {
    if (!file.Matches(0, "\x89PNG\r\n\x1A\n", 8)) return false;
    // 26 bytes reach through the bit depth at 24 and the colour type at 25, the last fields read
    // below.
    if (!file.Has(0, 26) || !file.Matches(12, "IHDR", 4)) {
        report.Add(LineKind::Format, "PNG image");
        report.Problem("PNG header truncated or missing");
        return true;
    }
    // Indexed by the PNG colour type. 1 and 5 do not exist; they and values above 6 add no name to
    // the line.
    static const char* colours[7] = {"grayscale", "", "RGB", "palette", "grayscale+alpha", "", "RGBA"};
    uint8_t depth = file.U8(24), colour = file.U8(25);
    std::string line = "PNG image, " + Size(file.U32(16, true), file.U32(20, true)) + ", " +
                       std::to_string(depth) + "-bit";
    if (colour < 7 && *colours[colour]) line += std::string(" ") + colours[colour];
    report.Add(LineKind::Format, line);
    return true;
}

// C4, C8 and CC lie among the frame markers but do not start a frame, so reading a size from them
// would give nonsense.
bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments up to the frame header; every step moves forward.
bool IdentifyJpeg(Reader& file, Report& report) {
    if (!file.Matches(0, "\xFF\xD8\xFF", 3)) return false;
    std::string line = "JPEG image";
    // Offset 2 is the 0xFF of the first segment, just after the two-byte start marker.
    uint64_t at = 2;
    for (int step = 0; step < JPEG_SEGMENT_LIMIT; ++step) {
        if (!file.Has(at, 4)) {
            report.Problem("JPEG ends before its frame header");
            break;
        }
        if (file.U8(at) != 0xFF) {
            report.Problem("JPEG segment expected at offset " + std::to_string(at));
            break;
        }
        uint8_t marker = file.U8(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // The image's end or the start of its scan data: no frame header came before it, so the
        // line goes without a size.
        if (marker == 0xD9 || marker == 0xDA) break;
        uint16_t length = file.U16(at + 2, true);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2) {
            report.Problem("JPEG segment of length " + std::to_string(length));
            break;
        }
        // Height is at 5 and width at 7 from the marker, so 9 bytes are needed. A frame header cut
        // shorter is stepped over like any other segment.
        if (IsFrameMarker(marker) && file.Has(at, 9)) {
            line += ", " + Size(file.U16(at + 7, true), file.U16(at + 5, true));
            line += marker == 0xC2 ? ", progressive" : marker == 0xC0 ? ", baseline" : "";
            break;
        }
        // The search in `line` keeps a second Exif segment from adding the words again.
        if (marker == 0xE1 && file.Matches(at + 4, "Exif\0", 5) && line.find("EXIF") == std::string::npos)
            line += " with EXIF data";
        // The two marker bytes are not part of the length: a segment at 2 with length 16 puts the
        // next one at 20.
        at += 2ull + length;
    }
    report.Add(LineKind::Format, line);
    return true;
}

bool IdentifyGif(Reader& file, Report& report) {
    if (!file.Matches(0, "GIF87a", 6) && !file.Matches(0, "GIF89a", 6)) return false;
    std::string version = file.Matches(3, "87a", 3) ? "87a" : "89a";
    if (!file.Has(0, 10)) {
        report.Add(LineKind::Format, "GIF image, version " + version);
        report.Problem("GIF header truncated");
        return true;
    }
    report.Add(LineKind::Format, "GIF image, version " + version + ", " + Size(file.U16(6), file.U16(8)));
    return true;
}

// "BM" alone is weak: the header size must be one that exists.
bool IdentifyBmp(Reader& file, Report& report) {
    if (!file.Matches(0, "BM", 2)) return false;
    uint32_t header = file.U32(14);
    // This oldest header holds 16-bit sizes. When fewer than 26 bytes are there, the test below
    // turns the file down, since 12 is not in its list.
    if (header == 12 && file.Has(0, 26)) {
        report.Add(LineKind::Format, "BMP image, " + Size(file.U16(18), file.U16(20)) + ", " +
                   std::to_string(file.U16(24)) + " bits per pixel");
        return true;
    }
    if (header != 40 && header != 52 && header != 56 && header != 64 && header != 108 &&
        header != 124)
        return false;
    if (!file.Has(0, 30)) {
        report.Add(LineKind::Format, "BMP image");
        report.Problem("BMP header truncated");
        return true;
    }
    int32_t width = static_cast<int32_t>(file.U32(18)), height = static_cast<int32_t>(file.U32(22));
    // A negative height means rows stored from the top, so -1080 is shown as 1080. Widening before
    // the minus matters for the lowest 32-bit value, whose negation would overflow.
    uint64_t absoluteHeight = height < 0 ? -static_cast<int64_t>(height) : height;
    report.Add(LineKind::Format, "BMP image, " + Size(width < 0 ? 0 : width, absoluteHeight) + ", " +
               std::to_string(file.U16(28)) + " bits per pixel");
    return true;
}

}  // namespace

// Each identifier returns true once its signature fits, even for a truncated header it reports as
// a problem, so the ones after it are not tried.
bool IdentifyMedia(Reader& file, Report& report) {
    return IdentifyPdf(file, report) || IdentifyPng(file, report) ||
           IdentifyJpeg(file, report) || IdentifyGif(file, report) || IdentifyBmp(file, report);
}

}  // namespace qvrc
