// ISO base media files (MP4, MOV, M4A, 3GP, HEIF, AVIF, ...): the brand of
// the "ftyp" box, and the duration from the movie header.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "report/fields.h"
#include "formats/formats.h"

namespace qvrc {
namespace {

constexpr uint64_t BOX_HEADER = 8, BOX_LARGE_SIZE = 8, BOX_LARGE_HEADER = 16;
constexpr uint64_t FTYP_MAJOR = 8, FTYP_MINOR = 12, FTYP_COMPATIBLE = 16;
constexpr uint64_t MVHD_VERSION = 8, MVHD_V0_SCALE = 20, MVHD_V0_DURATION = 24, MVHD_V1_SCALE = 28,
                   MVHD_V1_DURATION = 32;
constexpr int BOX_LIMIT = 1000;
constexpr size_t LISTED_BRANDS = 8;

struct Box {
    uint64_t at, size, header;
    std::string type;
};

// The box at `at` inside [.., end); false when its header does not fit.
bool ReadBox(Reader& file, uint64_t at, uint64_t end, Box& box) {
    if (at + BOX_HEADER > end || !file.Has(at, BOX_HEADER)) return false;
    box = {at, file.U32(at, true), BOX_HEADER, FieldText(file, at + 4, 4, 4)};
    if (box.size == 1) box.size = file.U64(at + BOX_LARGE_SIZE, true), box.header = BOX_LARGE_HEADER;
    else if (box.size == 0) box.size = end - at;
    return box.size >= box.header;
}

std::string Kind(const std::string& brand) {
    static const std::map<std::string, const char*> kinds = {
        {"qt", "QuickTime movie"}, {"M4A", "MPEG-4 audio (M4A)"}, {"M4B", "MPEG-4 audiobook (M4B)"},
        {"M4V", "MPEG-4 video (M4V)"}, {"M4P", "protected MPEG-4 audio"}, {"3gp4", "3GPP media"},
        {"3gp5", "3GPP media"}, {"3gp6", "3GPP media"}, {"3g2a", "3GPP2 media"}, {"heic", "HEIF image (HEVC)"},
        {"heix", "HEIF image (HEVC)"}, {"mif1", "HEIF image"}, {"msf1", "HEIF image sequence"},
        {"avif", "AVIF image"}, {"avis", "AVIF image sequence"}, {"crx", "Canon raw image (CR3)"},
        {"f4v", "Flash video (F4V)"}, {"dash", "MPEG-DASH media segment"},
    };
    auto found = kinds.find(brand);
    return found != kinds.end() ? found->second : "MP4 media (ISO base media)";
}

std::string Duration(Reader& file, const Box& mvhd) {
    bool wide = file.U8(mvhd.at + MVHD_VERSION) == 1;
    uint64_t scale = file.U32(mvhd.at + (wide ? MVHD_V1_SCALE : MVHD_V0_SCALE), true);
    uint64_t duration = wide ? file.U64(mvhd.at + MVHD_V1_DURATION, true) : file.U32(mvhd.at + MVHD_V0_DURATION, true);
    if (!scale || !file.Has(mvhd.at, wide ? MVHD_V1_DURATION + 8 : MVHD_V0_DURATION + 4)) return "";
    char text[48];
    std::snprintf(text, sizeof text, "duration %.1f s", double(duration) / scale);
    return text;
}

// The top-level boxes; the movie header inside "moov" gives the duration.
void WalkBoxes(Reader& file, std::vector<std::string>& types, std::string& duration, bool& movie, Report& report) {
    uint64_t at = 0;
    for (int i = 0; i < BOX_LIMIT && at < file.Size(); ++i) {
        Box box;
        if (!ReadBox(file, at, file.Size(), box)) {
            report.Problem("box header damaged at offset " + std::to_string(at));
            return;
        }
        types.push_back(box.type);
        if (!file.Has(at, box.size)) {
            report.Problem("box " + Quoted(box.type) + " extends past the end of the file");
            return;
        }
        if (box.type == "moov") {
            movie = true;
            Box inner;
            for (uint64_t in = at + box.header; ReadBox(file, in, at + box.size, inner); in += inner.size)
                if (inner.type == "mvhd") duration = Duration(file, inner);
        }
        at += box.size;
    }
}

}  // namespace

bool IdentifyIsoMedia(Reader& file, Report& report) {
    bool typed = file.Matches(4, "ftyp", 4);
    // Old QuickTime files start with the movie itself; a four-byte type alone
    // claims nothing, so the movie header must be where it belongs.
    bool bareMovie = file.Matches(4, "moov", 4) && file.Matches(12, "mvhd", 4);
    if (!typed && !bareMovie) return false;
    std::string major = typed ? FieldText(file, FTYP_MAJOR, 4, 4) : "qt";
    std::string line = Kind(major);
    if (typed) {
        line += ", brand " + Quoted(major) + " version " + std::to_string(file.U32(FTYP_MINOR, true));
        std::vector<std::string> brands;
        uint64_t end = file.U32(0, true);
        for (uint64_t at = FTYP_COMPATIBLE; at + 4 <= end && file.Has(at, 4) && brands.size() < LISTED_BRANDS; at += 4)
            brands.push_back(FieldText(file, at, 4, 4));
        if (!brands.empty()) line += ", compatible " + JoinLimited(brands, 50);
    }
    std::vector<std::string> types;
    std::string duration;
    bool movie = false;
    WalkBoxes(file, types, duration, movie, report);
    report.Add(LineKind::Format, line);
    if (!duration.empty()) report.Add(LineKind::Detail, duration);
    report.Add(LineKind::Detail, "boxes: " + JoinLimited(types, 100));
    return true;
}

}  // namespace qvrc
