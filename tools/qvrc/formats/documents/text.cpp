// Text: by byte-order mark, by content (UTF-8, UTF-16, UTF-32, code
// pages), and scripts by their #! line or, for Python, by their look.
#include <algorithm>
#include <string>

#include "fields/text.h"
#include "fields/unicode.h"
#include "formats/documents/code_pages.h"
#include "formats/documents/documents.h"
#include "formats/documents/ebcdic.h"
#include "formats/documents/scripts.h"
#include "formats/documents/wasm_text.h"

namespace qvrc {
namespace {

constexpr size_t SAMPLE = 64 * 1024;  // text is judged by its start
constexpr size_t ENCODING_NAME_LIMIT = 24;

struct ByteOrderMark {
    const char* bytes;
    size_t size;
    const char* encoding;
    size_t unit;  // bytes of a code unit
    bool bigEndian;
};

// UTF-32LE's mark starts with UTF-16LE's: the longer marks come first.
constexpr ByteOrderMark MARKS[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8", 1, false},   {"\xFF\xFE\0\0", 4, "UTF-32LE", 4, false},
    {"\0\0\xFE\xFF", 4, "UTF-32BE", 4, true}, {"\xFF\xFE", 2, "UTF-16LE", 2, false},
    {"\xFE\xFF", 2, "UTF-16BE", 2, true},
};

bool IsTextControl(uint8_t c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1B;
}

// Valid UTF-8 throughout. A sequence cut by the end of the sample is fine
// when the file goes on; cut by the end of the file, it is no UTF-8 (a
// Latin-1 text's last letter, say).
bool IsUtf8(const std::vector<uint8_t>& bytes, bool wholeFile, bool& multiByte) {
    multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        uint8_t c = bytes[i];
        int follow = c < 0x80           ? 0
                     : (c >> 5) == 0x6  ? 1
                     : (c >> 4) == 0xE  ? 2
                     : (c >> 3) == 0x1E ? 3
                                        : -1;
        if (follow < 0 || (follow == 1 && c < 0xC2)) return false;
        if (follow > 0) multiByte = true;
        for (int k = 1; k <= follow; ++k) {
            if (i + k >= bytes.size()) return !wholeFile;
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
}

// Text in an unrecognised code page is still mostly ASCII, and it has
// words: blanks and line ends make a few in a hundred of its bytes (in
// prose one in six or so; in printable noise one in a hundred).
bool LooksLikeWords(const std::vector<uint8_t>& bytes) {
    constexpr size_t BYTES_PER_BREAK = 32;
    size_t ascii = 0, breaks = 0;
    for (uint8_t c : bytes) {
        ascii += c < 0x80;
        breaks += c == ' ' || c == '\n' || c == '\t' || c == '\r';
    }
    return ascii * 10 >= bytes.size() * 7 && breaks * BYTES_PER_BREAK >= bytes.size();
}

// UTF-16 without a mark: one byte of each pair zero, the other printable.
const char* Utf16Order(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes.size() % 2) return nullptr;
    size_t zeroEven = 0, zeroOdd = 0, pairs = bytes.size() / 2;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    if (zeroOdd * 10 >= pairs * 9 && zeroEven == 0) return "UTF-16LE";
    if (zeroEven * 10 >= pairs * 9 && zeroOdd == 0) return "UTF-16BE";
    return nullptr;
}

// UTF-32 without a mark: every unit a character of text, one in the sample
// at least a blank or line end.
const char* Utf32Order(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 16 || bytes.size() % 4) return nullptr;
    for (bool big : {false, true}) {
        bool valid = true, blank = false;
        for (size_t i = 0; valid && i + 3 < bytes.size(); i += 4) {
            uint32_t unit = big ? uint32_t(bytes[i]) << 24 | bytes[i + 1] << 16 |
                                      bytes[i + 2] << 8 | bytes[i + 3]
                                : uint32_t(bytes[i + 3]) << 24 | bytes[i + 2] << 16 |
                                      bytes[i + 1] << 8 | bytes[i];
            valid = unit <= 0x10FFFF && (unit < 0xD800 || unit > 0xDFFF) &&
                    (unit >= 0x20 || IsTextControl(static_cast<uint8_t>(unit)));
            blank |= unit == ' ' || unit == '\n';
        }
        if (valid && blank) return big ? "UTF-32BE" : "UTF-32LE";
    }
    return nullptr;
}

// A line that starts at the left margin with `prefix` and ends with `suffix`.
bool HasLine(const std::string& text, const std::string& prefix, const std::string& suffix) {
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, prefix.size(), prefix) == 0) {
            size_t end = text.find('\n', at);
            std::string line =
                text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (suffix.empty()
                    ? line.back() != ';'
                    : line.size() >= suffix.size() &&
                          line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        if (text.find('\n', at) == std::string::npos) break;
    }
    return false;
}

// Python without a #! line: two kinds of its statements at the margin (an
// import without a semicolon, a def or class ending in a colon, the main guard).
bool LooksLikePython(const std::string& text) {
    int kinds = (HasLine(text, "import ", "") || HasLine(text, "from ", "")) +
                HasLine(text, "def ", ":") + HasLine(text, "class ", ":") +
                HasLine(text, "if __name__ == ", ":");
    return kinds >= 2;
}

std::string LineEnds(const std::vector<uint8_t>& bytes) {
    size_t crlf = 0, lf = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        if (i > 0 && bytes[i - 1] == '\r')
            ++crlf;
        else
            ++lf;
    }
    if (crlf && lf) return ", mixed line ends";
    if (crlf) return ", CRLF line ends";
    return "";
}

// Text after its byte-order mark, wide text made UTF-8, for the content
// checks (ASCII-compatible); a wide unit that is no character becomes '?'.
std::string Narrowed(const std::vector<uint8_t>& bytes, size_t from, size_t width, bool big) {
    if (width == 1) return std::string(bytes.begin() + std::min(from, bytes.size()), bytes.end());
    std::u16string text;
    for (size_t i = from; i + width <= bytes.size(); i += width) {
        uint32_t unit = 0;
        for (size_t k = 0; k < width; ++k)
            unit |= uint32_t(bytes[i + k]) << 8 * (big ? width - 1 - k : k);
        bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        if (width == 2 || (unit < 0x10000 && !surrogate)) {
            text += static_cast<char16_t>(unit);
        } else if (unit <= 0x10FFFF && !surrogate) {
            text += static_cast<char16_t>(0xD800 + ((unit - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((unit - 0x10000) & 0x3FF));
        } else {
            text += u'?';
        }
    }
    return Utf16ToUtf8(text);
}

// The first of the kinds that names the text; an empty name for none.
TextName ContentName(std::span<const TextKind> kinds, const TextSample& sample, Report& report) {
    TextName found;
    for (const TextKind& kind : kinds)
        if (!(found.name = kind.namer(sample, report, found)).empty()) break;
    return found;
}

// What the text is, then its encoding: "JSON data, an object of 2 members, ASCII text".
// `notUtf8`: bytes above ASCII that are not UTF-8, which XML that declares
// UTF-8 (or nothing: its default) must not have; `coding`: how the text
// holds what is beyond ASCII (Ascii when `notUtf8`).
std::string Named(std::span<const TextKind> kinds, const std::string& text, bool complete,
                  const std::string& encoding, Report& report, bool notUtf8 = false,
                  TextCoding coding = TextCoding::Utf8) {
    if (notUtf8) coding = TextCoding::Ascii;
    TextName found = ContentName(kinds, TextSample{text, complete, coding}, report);
    if (notUtf8 && found.saysUtf8)
        report.Problem(
            "the XML declares UTF-8 or no encoding (UTF-8), but its bytes are not UTF-8");
    if (found.name.empty()) return encoding;
    std::string line = found.name;
    if (!found.declaredEncoding.empty())
        line +=
            ", declared " + Printable(report.texts, found.declaredEncoding, ENCODING_NAME_LIMIT);
    return line + ", " + encoding;
}

}  // namespace

bool IdentifyText(Reader& file, Report& report, std::span<const TextKind> kinds) {
    std::vector<uint8_t> sample = file.Block(0, SAMPLE);
    bool complete = file.Size() <= SAMPLE;
    for (const ByteOrderMark& mark : MARKS) {
        if (!file.Matches(0, mark.bytes, mark.size)) continue;
        std::string text = Narrowed(sample, mark.size, mark.unit, mark.bigEndian);
        std::string encoding = std::string(mark.encoding) + " text, with byte-order mark";
        report.Add(LineKind::Format, Named(kinds, text, complete, encoding, report));
        return true;
    }
    for (size_t unit : {4, 2}) {
        const char* order = unit == 4 ? Utf32Order(sample) : Utf16Order(sample);
        if (!order) continue;
        std::string text = Narrowed(sample, 0, unit, order[std::string(order).size() - 2] == 'B');
        std::string encoding = std::string(order) + " text, without byte-order mark";
        report.Add(LineKind::Format, Named(kinds, text, complete, encoding, report));
        return true;
    }
    if (file.Matches(0, EBCDIC_XML_START)) {  // its line ends are control bytes elsewhere
        std::string name = Named(kinds, EbcdicToAscii(sample), complete, "EBCDIC text", report,
                                 false, TextCoding::Ascii);
        report.Add(LineKind::Format, name);
        return true;
    }
    for (uint8_t c : sample)
        if (c < 0x20 && !IsTextControl(c)) return false;
    bool multiByte;
    std::string kind;
    bool utf8 = IsUtf8(sample, sample.size() == file.Size(), multiByte);
    if (utf8) {
        kind = multiByte ? "UTF-8 text" : "ASCII text";
    } else if (std::string page = CodePageText(sample); !page.empty()) {
        kind = page;
    } else {
        // Words, or an XML declaration that names the code page.
        if (!LooksLikeWords(sample) && !file.Matches(0, "<?xml")) return false;
        kind = "8-bit text (not UTF-8)";
    }
    std::string text(sample.begin(), sample.end());
    // A script stays a script whatever it holds (a PEM block, say).
    bool script = file.Matches(0, "#!");
    std::string named = script ? kind : Named(kinds, text, complete, kind, report, !utf8);
    if (named != kind) {
        kind = named;
    } else if (script) {
        std::string interpreter = Interpreter(report.texts, sample);
        kind = "script" + (interpreter.empty() ? "" : " for " + interpreter) + ", " + kind;
    } else if (LooksLikePython(text)) {
        kind = "Python script (no #! line), " + kind;
    } else if (IsWebAssemblyText(text)) {
        kind = "WebAssembly text module, " + kind;
    }
    report.Add(LineKind::Format, kind + LineEnds(sample));
    return true;
}

}  // namespace qvrc
