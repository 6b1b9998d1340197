// Shell links (.lnk): the target's path where the link's LinkInfo holds it
// (else its ID list, else its relative path), the arguments, the target's
// size and times as the link recorded them, the show command and which
// parts the link has.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/windows_data/shell_id_list.h"
#include "formats/windows_data/windows_data.h"
#include "formats/windows_data/windows_fields.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// The fixed first 76 bytes; the optional parts follow in the order ReadLink takes them.
struct ShellLinkHeader {
    Le32 headerSize;
    uint8_t clsid[16];
    Le32 flags, attributes;
    Le64 created, accessed, written;
    Le32 fileSize, iconIndex, showCommand;
    Le16 hotKey, reserved1;
    Le32 reserved2, reserved3;
};
static_assert(sizeof(ShellLinkHeader) == 76 && offsetof(ShellLinkHeader, showCommand) == 60);
// {00021401-0000-0000-C000-000000000046} as stored.
const uint8_t SHELL_LINK_CLSID[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr uint32_t HAS_ID_LIST = 0x1, HAS_LINK_INFO = 0x2, HAS_NAME = 0x4, HAS_RELATIVE_PATH = 0x8;
constexpr uint32_t HAS_WORKING_DIR = 0x10, HAS_ARGUMENTS = 0x20, HAS_ICON = 0x40, IS_UNICODE = 0x80;
constexpr uint32_t RUN_AS_USER = 0x2000;

// The path fields are offsets from this header's first byte, not from the start of the file.
struct LinkInfoHeader {
    Le32 size, headerSize, flags, volumeId, localBasePath, networkLink, commonPathSuffix;
};
static_assert(sizeof(LinkInfoHeader) == 28);
constexpr uint32_t VOLUME_ID_AND_LOCAL_PATH = 0x1;
constexpr size_t PATH_LIMIT = 80, ARGUMENTS_LIMIT = 80, STRING_READ_LIMIT = 260;

struct FlagName {
    uint32_t flag;
    const char* name;
};
const FlagName FLAG_NAMES[] = {
    {HAS_ID_LIST, "ID list"},
    {HAS_LINK_INFO, "link info"},
    {HAS_NAME, "description"},
    {HAS_RELATIVE_PATH, "relative path"},
    {HAS_WORKING_DIR, "working folder"},
    {HAS_ARGUMENTS, "arguments"},
    {HAS_ICON, "icon"},
    {IS_UNICODE, "Unicode"},
    {RUN_AS_USER, "run as administrator"},
};

std::string ShowCommandText(uint32_t command) {
    switch (command) {
        case 1:
            return "normal";
        case 3:
            return "maximized";
        case 7:
            return "minimized";
        default:
            return "state " + std::to_string(command);
    }
}

// What ReadLink gathers; when `broken` is set, the texts found before the bad part are still kept
// and reported.
struct Link {
    std::string target, arguments;
    std::string listed;  // the ID list's path, when it has a plain one
    bool broken = false;
    uint64_t at = 0;  // where the next part begins
};

// LinkInfo's local base path and common suffix, 8-bit texts in the info.
void ReadLinkInfo(TextPolicy texts, Reader& file, Link& link) {
    LinkInfoHeader info;
    uint64_t at = link.at;
    if (!file.Read(at, info) || info.size.Value() < sizeof info || !file.Has(at, info.size.Value()))
        return void(link.broken = true);
    // Moved on before the checks below, so that the strings are found even when the info holds no
    // local path.
    link.at = at + info.size.Value();
    if (!(info.flags.Value() & VOLUME_ID_AND_LOCAL_PATH) ||
        info.localBasePath.Value() >= info.size.Value())
        return;
    std::string path = TextBeforeNul(file, at + info.localBasePath.Value(), STRING_READ_LIMIT);
    // The suffix is joined as it stands, with no separator put in between.
    if (info.commonPathSuffix.Value() < info.size.Value())
        path += TextBeforeNul(file, at + info.commonPathSuffix.Value(), STRING_READ_LIMIT);
    link.target = PathTail(texts, path, PATH_LIMIT);
}

// One counted string of the string data: characters, UTF-16 or 8-bit.
bool ReadString(TextPolicy texts, Reader& file, bool unicode, uint64_t& at, std::string& text) {
    // The count is in characters: 5 of them in UTF-16 take 10 bytes, and `at` then moves 12 with
    // the count field.
    uint64_t count = file.U16(at), bytes = count * (unicode ? 2 : 1);
    if (!file.Has(at + 2, bytes)) return false;
    text = unicode ? Utf16Text(texts, file, at + 2, bytes, false, STRING_READ_LIMIT)
                   : TextBeforeNul(file, at + 2, static_cast<size_t>(bytes));
    // Advances by the stored length, not by that of `text`, which may have been cut at a limit or
    // a NUL.
    at += 2 + bytes;
    return true;
}

void ReadStrings(TextPolicy texts, Reader& file, uint32_t flags, Link& link) {
    const uint32_t order[] = {HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS,
                              HAS_ICON};
    // The strings carry no tag of their own: only the flags and this order tell which is which, so
    // unused ones must be read too in order to reach the next.
    for (uint32_t flag : order) {
        if (!(flags & flag)) continue;
        std::string text;
        if (!ReadString(texts, file, flags & IS_UNICODE, link.at, text))
            return void(link.broken = true);
        // Last choice for the target, taken only when neither LinkInfo nor the ID list gave one.
        if (flag == HAS_RELATIVE_PATH && link.target.empty())
            link.target = PathTail(texts, text, PATH_LIMIT);
        if (flag == HAS_ARGUMENTS) link.arguments = Printable(texts, text, ARGUMENTS_LIMIT);
    }
}

// Each part begins where the one before it ends, so the order of the steps is fixed. With an ID
// list of 100 bytes, LinkInfo begins at 76 + 2 + 100 = 178.
Link ReadLink(TextPolicy texts, Reader& file, uint32_t flags) {
    Link link;
    link.at = sizeof(ShellLinkHeader);
    if (flags & HAS_ID_LIST) {
        uint64_t size = file.U16(link.at);
        // Without the list's true end no later part can be located, so reading stops here.
        if (!file.Has(link.at, 2 + size)) return link.broken = true, link;
        link.listed =
            PathTail(texts, IdListPath(texts, file, link.at + 2, link.at + 2 + size), PATH_LIMIT);
        link.at += 2 + size;
    }
    if (flags & HAS_LINK_INFO) ReadLinkInfo(texts, file, link);
    // The ID list's absolute path names the target better than the relative one.
    if (link.target.empty()) link.target = link.listed;
    // A bad LinkInfo leaves `at` at its own start, where string counts would be misread; the ID
    // list's path still serves as the target.
    if (!link.broken) ReadStrings(texts, file, flags, link);
    return link;
}

// Names the flags in table order and ignores bits the table lacks: 0x23 gives "has: ID list, link
// info, arguments".
std::string FlagsText(TextPolicy texts, uint32_t flags) {
    std::vector<std::string> names;
    for (const FlagName& f : FLAG_NAMES)
        if (flags & f.flag) names.push_back(f.name);
    // The 5 is the length of "has: ", which shares the line's limit.
    return "has: " + JoinLimited(texts, names, LIST_LINE_LENGTH - 5, ", ");
}

}  // namespace

// Only the header decides whether the file is a shortcut; after that, damaged parts become a
// problem in the report and the result stays true.
bool IdentifyShortcut(Reader& file, Report& report) {
    ShellLinkHeader h;
    // Both strings are built from 16-byte ranges, so the zero bytes in the CLSID are compared as
    // well.
    if (!file.Read(0, h) || h.headerSize.Value() != sizeof h ||
        std::string(h.clsid, h.clsid + 16) != std::string(SHELL_LINK_CLSID, SHELL_LINK_CLSID + 16))
        return false;
    uint32_t flags = h.flags.Value();
    Link link = ReadLink(report.texts, file, flags);
    report.Add(LineKind::Format, "Windows shortcut (.lnk)" +
                                     (link.target.empty() ? "" : " to " + Quoted(link.target)));
    if (!link.arguments.empty()) report.Add(LineKind::Arguments, Quoted(link.arguments));
    std::string target = "target: " + std::to_string(h.fileSize.Value()) + " bytes";
    // Empty for an unset time of zero, which then leaves the date out of the line.
    std::string written = FileTimeText(h.written.Value());
    if (!written.empty()) target += ", written " + written;
    report.Add(LineKind::Detail, target + ", window " + ShowCommandText(h.showCommand.Value()));
    report.Add(LineKind::Detail, FlagsText(report.texts, flags));
    if (link.broken)
        report.Problem("shortcut's parts run past the end of the file (flags " + Hex(flags) + ")");
    return true;
}

}  // namespace qvrc
