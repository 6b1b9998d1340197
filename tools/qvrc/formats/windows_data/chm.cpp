// Compiled HTML help (CHM, ITSF): the version and the language it was
// compiled for; its header sections checked to lie in the file.
#include <cstddef>
#include <cstdio>
#include <string>

#include "formats/windows_data/windows_data.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Identifies compiled help by signature and header version, reports the language, then checks
// where the two header sections lie. Damage past the header is added as a problem and leaves the
// file identified, since the format line is already out by then.
struct ItsfHeader {
    char signature[4];  // "ITSF"
    Le32 version, headerSize, unknown;
    Be32 timeStamp;
    Le32 language;
    uint8_t guids[32];
    Le64 section0Offset, section0Size, directoryOffset, directorySize;
};
static_assert(sizeof(ItsfHeader) == 88 && offsetof(ItsfHeader, language) == 20);
constexpr uint32_t ITSF_MIN_VERSION = 2, ITSF_MAX_VERSION = 3;

struct Language {
    uint32_t id;
    const char* tag;
};
const Language LANGUAGES[] = {
    {0x0404, "zh-TW"}, {0x0407, "de-DE"}, {0x0409, "en-US"}, {0x040C, "fr-FR"}, {0x0410, "it-IT"},
    {0x0411, "ja-JP"}, {0x0412, "ko-KR"}, {0x0413, "nl-NL"}, {0x0415, "pl-PL"}, {0x0416, "pt-BR"},
    {0x0419, "ru-RU"}, {0x041D, "sv-SE"}, {0x0804, "zh-CN"}, {0x0809, "en-GB"}, {0x0C0A, "es-ES"},
};

// An id in the table gives both forms, as 0x0409 gives "0x0409 (en-US)"; another id keeps just its
// number.
std::string LanguageText(uint32_t id) {
    char text[16];
    // Four digits are a minimum: a full 32-bit id prints ten characters and a closing NUL, which
    // 16 bytes hold.
    std::snprintf(text, sizeof text, "0x%04X", id);
    for (const Language& l : LANGUAGES)
        if (l.id == id) return std::string(text) + " (" + l.tag + ")";
    return text;
}

bool SectionInFile(Reader& file, const Le64& offset, const Le64& size) {
    return file.Has(offset.Value(), size.Value());
}

}  // namespace

bool IdentifyChm(Reader& file, Report& report) {
    ItsfHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "ITSF")) return false;
    uint32_t version = h.version.Value();
    if (version < ITSF_MIN_VERSION || version > ITSF_MAX_VERSION) return false;
    report.Add(LineKind::Format, "Windows compiled HTML help (CHM, ITSF version " +
                                     std::to_string(version) + "), language " +
                                     LanguageText(h.language.Value()));
    // The directory's mark is looked for only once both sections are known to lie in the file, so
    // a truncated file gets one problem, not two.
    if (!SectionInFile(file, h.section0Offset, h.section0Size) ||
        !SectionInFile(file, h.directoryOffset, h.directorySize))
        report.Problem("CHM header sections lie outside the file (truncated?)");
    else if (!file.Matches(h.directoryOffset.Value(), "ITSP"))
        report.Problem("CHM directory lacks its \"ITSP\" mark");
    return true;
}

}  // namespace qvrc
