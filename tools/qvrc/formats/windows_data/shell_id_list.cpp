/*
 * Walks a shell item ID list item by item and joins the names into one path. IdListPath checks
 * each item's size against the list's end before ItemName reads inside it, so ItemName relies on
 * those bounds. One item of another kind empties the whole result, so a partial path is not passed
 * off as the target.
 */
#include "formats/windows_data/shell_id_list.h"

#include <cstddef>

#include "fields/fields.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Each item: its size (the size field included), then a type byte.
struct ItemHeader {
    Le16 size;
    uint8_t type;
};
static_assert(sizeof(ItemHeader) == 3);
constexpr uint8_t ROOT_FOLDER = 0x1F;
constexpr uint8_t VOLUME_FIRST = 0x20, VOLUME_LAST = 0x2F;
constexpr uint8_t FILE_ENTRY_FIRST = 0x30, FILE_ENTRY_LAST = 0x3F, FILE_ENTRY_UNICODE = 0x04;
struct RootFolderItem {
    ItemHeader header;
    uint8_t sortIndex;
    uint8_t clsid[16];  // as stored: the first three fields little-endian
};
static_assert(offsetof(RootFolderItem, clsid) == 4 && sizeof(RootFolderItem) == 20);
struct FileEntryItem {  // the name follows
    ItemHeader header;
    uint8_t unknown;
    Le32 fileSize;
    Le16 dosDate, dosTime, attributes;
};
static_assert(sizeof(FileEntryItem) == 14);
constexpr uint64_t ROOT_CLSID = offsetof(RootFolderItem, clsid);
constexpr uint64_t FILE_ENTRY_NAME = sizeof(FileEntryItem);
// My Computer, {20D04FE0-3AEA-1069-A2D8-08002B30309D}.
const char MY_COMPUTER[] = "20D04FE0-3AEA-1069-A2D8-08002B30309D";
constexpr size_t NAME_READ = 260;

// One item's part of the path; false for an item of another kind.
bool ItemName(TextPolicy texts, Reader& file, uint64_t at, const ItemHeader& item,
              std::string& name) {
    uint64_t end = at + item.size.Value();
    uint8_t type = item.type;
    if (type == ROOT_FOLDER) {
        // The computer itself adds no text to the path; another root folder rejects the list.
        name.clear();
        return item.size.Value() >= sizeof(RootFolderItem) &&
               GuidText(file, at + ROOT_CLSID) == MY_COMPUTER;
    }
    if (type >= VOLUME_FIRST && type <= VOLUME_LAST) {
        name = TextBeforeNul(file, at + sizeof item, static_cast<size_t>(end - at - sizeof item));
        return !name.empty();
    }
    // A size above 14 leaves at least one byte for the name and keeps `room` from wrapping below
    // zero.
    if (type < FILE_ENTRY_FIRST || type > FILE_ENTRY_LAST || item.size.Value() <= FILE_ENTRY_NAME)
        return false;
    size_t room = static_cast<size_t>(end - at - FILE_ENTRY_NAME);
    name = (type & FILE_ENTRY_UNICODE)
               ? Utf16Text(texts, file, at + FILE_ENTRY_NAME, room, false, NAME_READ)
               : TextBeforeNul(file, at + FILE_ENTRY_NAME, room);
    return !name.empty();
}

}  // namespace

std::string IdListPath(TextPolicy texts, Reader& file, uint64_t at, uint64_t end) {
    std::string path;
    ItemHeader item;
    // The size is read alone because the closing zero is only two bytes, shorter than an
    // ItemHeader.
    while (at + sizeof(Le16) <= end && file.Read(at, item.size) && item.size.Value() != 0) {
        // The minimum of 3 also makes every pass move `at` forward.
        if (item.size.Value() < sizeof item || at + item.size.Value() > end || !file.Read(at, item))
            return "";
        std::string name;
        if (!ItemName(texts, file, at, item, name)) return "";
        // A drive such as "C:\" already ends in a backslash: "C:\", "Docs", "a.txt" give
        // "C:\Docs\a.txt".
        if (!path.empty() && path.back() != '\\' && !name.empty()) path += '\\';
        path += name;
        at += item.size.Value();
    }
    return path;
}

}  // namespace qvrc
