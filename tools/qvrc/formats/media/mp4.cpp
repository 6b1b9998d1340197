// ISO base media files (MP4, MOV, M4A, 3GP, HEIF, AVIF, ...): the brand of
// the "ftyp" box, and the duration from the movie header.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/media/audio_tags.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// A box: its size and type, then a 64-bit size when the first is 1.
struct BoxHeader {
    Be32 size;
    char type[4];
};
struct LargeBoxHeader {
    BoxHeader box;
    Be64 size;
};
static_assert(sizeof(BoxHeader) == 8 && sizeof(LargeBoxHeader) == 16);
struct FileTypeBox {
    BoxHeader box;  // "ftyp"
    char major[4];
    Be32 minor;
};
static_assert(sizeof(FileTypeBox) == 16);  // the compatible brands follow
// The movie header: version 0 with 32-bit times, version 1 with 64-bit ones.
struct MovieHeaderV0 {
    BoxHeader box;
    uint8_t version, flags[3];
    Be32 created, modified, scale, duration;
};
struct MovieHeaderV1 {
    BoxHeader box;
    uint8_t version, flags[3];
    Be64 created, modified;
    Be32 scale;
    Be64 duration;
};
static_assert(offsetof(MovieHeaderV0, scale) == 20 && sizeof(MovieHeaderV0) == 28);
static_assert(offsetof(MovieHeaderV1, scale) == 28 && sizeof(MovieHeaderV1) == 40);
constexpr int BOX_LIMIT = 1000;
constexpr size_t LISTED_BRANDS = 8;

struct Box {
    uint64_t at, size, header;
    std::string type;
};

// The box at `at` inside [.., end); false when its header does not fit.
bool ReadBox(TextPolicy texts, Reader& file, uint64_t at, uint64_t end, Box& box) {
    LargeBoxHeader header;
    if (at + sizeof header.box > end || !file.Read(at, header.box)) return false;
    box = {at, header.box.size.Value(), sizeof header.box, FieldText(texts, header.box.type, 4)};
    if (box.size == 1) {
        file.ReadZeroFilled(at, header);
        box.size = header.size.Value(), box.header = sizeof header;
    } else if (box.size == 0) {
        box.size = end - at;
    }
    return box.size >= box.header;
}

std::string Kind(const std::string& brand) {
    static const std::map<std::string, const char*> kinds = {
        {"qt", "QuickTime movie"},
        {"M4A", "MPEG-4 audio (M4A)"},
        {"M4B", "MPEG-4 audiobook (M4B)"},
        {"M4V", "MPEG-4 video (M4V)"},
        {"M4P", "protected MPEG-4 audio"},
        {"3gp4", "3GPP media"},
        {"3gp5", "3GPP media"},
        {"3gp6", "3GPP media"},
        {"3g2a", "3GPP2 media"},
        {"heic", "HEIF image (HEVC)"},
        {"heix", "HEIF image (HEVC)"},
        {"mif1", "HEIF image"},
        {"msf1", "HEIF image sequence"},
        {"avif", "AVIF image"},
        {"avis", "AVIF image sequence"},
        {"crx", "Canon raw image (CR3)"},
        {"f4v", "Flash video (F4V)"},
        {"dash", "MPEG-DASH media segment"},
    };
    auto found = kinds.find(brand);
    return found != kinds.end() ? found->second : "MP4 media (ISO base media)";
}

std::string Duration(Reader& file, const Box& mvhd) {
    MovieHeaderV0 v0;
    MovieHeaderV1 v1;
    bool whole0 = file.ReadZeroFilled(mvhd.at, v0) == sizeof v0;
    bool whole1 = file.ReadZeroFilled(mvhd.at, v1) == sizeof v1;
    bool wide = v0.version == 1;
    uint32_t scale = wide ? v1.scale.Value() : v0.scale.Value();
    uint64_t duration = wide ? v1.duration.Value() : v0.duration.Value();
    if (!scale || !(wide ? whole1 : whole0)) return "";
    return "duration " + Seconds(duration, scale);
}

// The top-level boxes; the movie header inside "moov" gives the duration.
void WalkBoxes(Reader& file, std::vector<std::string>& types, std::string& duration, bool& movie,
               Report& report) {
    uint64_t at = 0;
    for (int i = 0; i < BOX_LIMIT && at < file.Size(); ++i) {
        Box box;
        if (!ReadBox(report.texts, file, at, file.Size(), box)) {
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
            for (uint64_t in = at + box.header;
                 ReadBox(report.texts, file, in, at + box.size, inner); in += inner.size)
                if (inner.type == "mvhd") duration = Duration(file, inner);
        }
        at += box.size;
    }
}

}  // namespace

bool IdentifyIsoMedia(Reader& file, Report& report) {
    bool typed = file.Matches(4, "ftyp");
    // Old QuickTime files start with the movie itself; a four-byte type alone
    // claims nothing, so the movie header must be where it belongs.
    bool bareMovie = file.Matches(4, "moov") && file.Matches(12, "mvhd");
    if (!typed && !bareMovie) return false;
    FileTypeBox ftyp;
    file.ReadZeroFilled(0, ftyp);
    std::string major = typed ? FieldText(report.texts, ftyp.major, 4) : "qt";
    std::string line = Kind(major);
    if (typed) {
        line += ", brand " + Quoted(major) + " version " + std::to_string(ftyp.minor.Value());
        std::vector<std::string> brands;
        uint64_t end = ftyp.box.size.Value();
        for (uint64_t at = sizeof ftyp; at + 4 <= end && file.Has(at, 4) &&
                                        brands.size() < ListLimit(report.texts, LISTED_BRANDS);
             at += 4)
            brands.push_back(FieldText(report.texts, file, at, 4, 4));
        if (!brands.empty()) line += ", compatible " + JoinLimited(report.texts, brands, 50);
    }
    std::vector<std::string> types;
    std::string duration;
    bool movie = false;
    WalkBoxes(file, types, duration, movie, report);
    report.Add(LineKind::Format, line);
    report.compressedAs = "MP4 data";  // its streams are coded audio and video
    if (!duration.empty()) report.Add(LineKind::Detail, duration);
    report.Add(LineKind::Boxes, JoinLimited(report.texts, types, 100));
    return true;
}

}  // namespace qvrc
