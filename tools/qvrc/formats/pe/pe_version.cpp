// The version resource: what the program says it is, and who made it.
// Its blocks nest (VS_VERSIONINFO, StringFileInfo, a string table, its
// strings), each with its length, a UTF-16 key, a value and children.
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "fields/unicode.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_resources.h"
#include "read/layout.h"
#include "report/line_kinds.h"

namespace qvrc {
namespace {

constexpr size_t VERSION_RESOURCE_LIMIT = 64 * 1024;
constexpr uint16_t TEXT_VALUE = 1;   // wType: the value counts characters
constexpr size_t STRING_LIMIT = 64;  // strings read from one table
constexpr size_t FIELD_LIMIT = 32;   // characters shown of each

struct BlockHeader {  // the key, a UTF-16 text, follows
    Le16 length, valueLength, type;
};
static_assert(sizeof(BlockHeader) == 6);

struct Block {
    size_t start = 0, end = 0;  // within the resource
    std::u16string key;
    size_t value = 0, valueSize = 0;  // bytes
    size_t children = 0;
};

size_t Align4(size_t at) { return (at + 3) & ~size_t(3); }

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The block at `at`, inside [at, limit); false when its claims do not fit.
bool ReadBlock(const std::vector<uint8_t>& bytes, size_t at, size_t limit, Block& block) {
    BlockHeader header;
    if (at + sizeof header > limit) return false;
    std::memcpy(&header, bytes.data() + at, sizeof header);
    size_t length = header.length.Value(), valueLength = header.valueLength.Value();
    if (length < sizeof header || at + length > limit) return false;
    block.start = at;
    block.end = at + length;
    block.key.clear();
    size_t p = at + sizeof header;
    for (; p + 2 <= block.end && Word(bytes, p) != 0; p += 2) block.key += char16_t(Word(bytes, p));
    block.value = std::min(Align4(p + 2), block.end);
    block.valueSize = header.type.Value() == TEXT_VALUE ? valueLength * 2 : valueLength;
    block.valueSize = std::min(block.valueSize, block.end - block.value);
    block.children = std::min(Align4(block.value + block.valueSize), block.end);
    return true;
}

std::vector<Block> Children(const std::vector<uint8_t>& bytes, const Block& parent) {
    std::vector<Block> children;
    Block child;
    for (size_t at = parent.children;
         children.size() < STRING_LIMIT && ReadBlock(bytes, at, parent.end, child);
         at = Align4(child.end))
        children.push_back(child);
    return children;
}

std::u16string ValueText(const std::vector<uint8_t>& bytes, const Block& block) {
    std::u16string text;
    for (size_t p = block.value; p + 2 <= block.value + block.valueSize && Word(bytes, p); p += 2)
        text += char16_t(Word(bytes, p));
    return text;
}

// Without the spaces some tools pad their strings with, before the text is
// cut to its room.
std::u16string TrimmedText(const std::u16string& text) {
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return u"";
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

using Strings16 = std::vector<std::pair<std::u16string, std::u16string>>;

// The strings of the first string table that has any, key and value, in
// their order: a resource may hold an empty table (language-neutral, say)
// before its real one.
Strings16 StringTable(const std::vector<uint8_t>& bytes, Report& report) {
    Strings16 strings;
    Block root;
    if (!ReadBlock(bytes, 0, bytes.size(), root) || root.key != u"VS_VERSION_INFO") {
        report.Problem("version resource damaged");
        return strings;
    }
    for (const Block& info : Children(bytes, root)) {
        if (info.key != u"StringFileInfo") continue;
        for (const Block& table : Children(bytes, info)) {
            for (const Block& s : Children(bytes, table))
                strings.emplace_back(s.key, TrimmedText(ValueText(bytes, s)));
            if (!strings.empty()) return strings;
        }
    }
    return strings;
}

// The strings by key, as the product line shows them.
std::map<std::u16string, std::string> Strings(const Strings16& table, TextPolicy texts) {
    std::map<std::u16string, std::string> strings;
    for (const auto& [key, value] : table) strings[key] = AnsiText(texts, value, FIELD_LIMIT);
    return strings;
}

// Every string for the rules, whole and the same on every code page.
void RecordStrings(const Strings16& table, Places& places) {
    for (const auto& [key, value] : table)
        places.versionStrings.push_back({Utf16ToUtf8(key), Utf16ToUtf8(value)});
}

// "10.0.19041.1" of "10.0.19041.1 (WinBuild.160101.0800)".
std::string WithoutBuildLab(const std::string& version) {
    return version.substr(0, version.find(' '));
}

// "Name Version (file, file version, "description"), Company".
std::string ComposeProduct(TextPolicy texts, std::map<std::u16string, std::string>& s,
                           const std::string& version, const std::string& fileVersion,
                           bool withFile) {
    std::string name = s[u"ProductName"];
    std::string head = name.empty() ? version : version.empty() ? name : name + " " + version;
    std::vector<std::string> inner;
    if (withFile && !s[u"OriginalFilename"].empty()) inner.push_back(s[u"OriginalFilename"]);
    if (!fileVersion.empty() && fileVersion != version) inner.push_back("file " + fileVersion);
    if (!s[u"FileDescription"].empty()) inner.push_back("\"" + s[u"FileDescription"] + "\"");
    std::string line = head;
    if (!inner.empty())
        line += (line.empty() ? "(" : " (") + JoinLimited(texts, inner, 80, ", ") + ")";
    if (!s[u"CompanyName"].empty()) line += (line.empty() ? "" : ", ") + s[u"CompanyName"];
    return line;
}

// The room goes to the product, its description and its maker first: the
// file version's build-lab suffix gives way, then the file version, then
// the original file name.
std::string ProductLine(TextPolicy texts, std::map<std::u16string, std::string>& s, size_t room) {
    std::string version = s[u"ProductVersion"], fileVersion = s[u"FileVersion"];
    if (version.empty()) version = fileVersion;
    std::string line = ComposeProduct(texts, s, version, fileVersion, true);
    if (line.size() > room)
        line = ComposeProduct(texts, s, version, WithoutBuildLab(fileVersion), true);
    if (line.size() > room) line = ComposeProduct(texts, s, version, "", true);
    if (line.size() > room) line = ComposeProduct(texts, s, version, "", false);
    return line;
}

}  // namespace

void ReportProduct(Reader& file, const PeImage& image, Report& report) {
    std::vector<PeResource> versions = ResourcesOf(image, pe::RT_VERSION);
    if (versions.empty()) return;
    std::vector<uint8_t> bytes =
        file.Block(versions[0].offset, std::min<size_t>(versions[0].size, VERSION_RESOURCE_LIMIT));
    Strings16 table = StringTable(bytes, report);
    RecordStrings(table, report.places);
    std::map<std::u16string, std::string> strings = Strings(table, report.texts);
    std::string line =
        ProductLine(report.texts, strings, MAX_LINE_LENGTH - LabelWidth(LineKind::Product));
    if (!line.empty()) report.Add(LineKind::Product, line);
}

}  // namespace qvrc
