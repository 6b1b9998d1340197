// X pixmaps (XPM 3, the X.Org XPM manual): C source, "/* XPM */" first,
// an array of strings whose first holds "width height colours
// characters-per-pixel".
#include <sstream>
#include <string>

#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

// Turns a text sample into a one-line description of an X pixmap, or into "" at the first check
// that fails. The checks move forward through the text: the mark, the declaration up to its brace,
// then the first quoted string with its four numbers. SkipBlanks carries the position across the
// gaps between them.
constexpr char XPM_MARK[] = "/* XPM */";
constexpr uint64_t MAX_SIDE = 1 << 16;
constexpr uint64_t MAX_CHARACTERS_PER_PIXEL = 8;

// Past blanks and C comments.
size_t SkipBlanks(const std::string& text, size_t at) {
    for (;;) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || text.compare(at, 2, "/*") != 0) return at;
        size_t end = text.find("*/", at + 2);
        if (end == std::string::npos) return end;
        at = end + 2;
    }
}

}  // namespace

std::string XpmTextName(const TextSample& sample, Report&, TextName&) {
    const std::string& text = sample.text;
    if (text.compare(0, sizeof XPM_MARK - 1, XPM_MARK) != 0) return "";
    // The array: "static [const] char *name[] = {".
    size_t at = SkipBlanks(text, sizeof XPM_MARK - 1);
    // An npos position is passed on to `brace`, so the next test returns before compare() or
    // substr() could throw on it.
    size_t brace = at == std::string::npos ? at : text.find('{', at);
    if (brace == std::string::npos || text.compare(at, 6, "static") != 0 ||
        text.substr(at, brace - at).find("char") == std::string::npos)
        return "";
    size_t quote = SkipBlanks(text, brace + 1);
    if (quote == std::string::npos || text[quote] != '"') return "";
    size_t close = text.find('"', quote + 1);
    if (close == std::string::npos) return "";
    std::istringstream values(text.substr(quote + 1, close - quote - 1));
    uint64_t width = 0, height = 0, colours = 0, perPixel = 0;
    // "16 16 2 1" reads as 16 x 16, two colours, one character per pixel; text after the fourth
    // number is ignored.
    if (!(values >> width >> height >> colours >> perPixel) || width == 0 || height == 0 ||
        width > MAX_SIDE || height > MAX_SIDE || colours == 0 || perPixel == 0 ||
        perPixel > MAX_CHARACTERS_PER_PIXEL)
        return "";
    return "X pixmap image (XPM), " + std::to_string(width) + " x " + std::to_string(height) +
           ", " + Plural(colours, "colour") + ", " + Plural(perPixel, "character") + " per pixel";
}

}  // namespace qvrc
