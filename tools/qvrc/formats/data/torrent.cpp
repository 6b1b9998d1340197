// BitTorrent metainfo (.torrent, BEP 3): one bencoded dictionary, walked
// whole; its info dictionary names the files, and their size must agree
// with the number of pieces.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/data/data.h"

namespace qvrc {
namespace {

// Decodes the whole file into a tree of nodes, then reads the report's facts from that tree by
// key. The file's bytes are loaded once and the nodes' strings are views into them, so the buffer
// has to outlive the tree. Data that does not decode as exactly one value, or has no info
// dictionary, is not identified as a torrent. After that, missing or mistyped entries merely drop
// out of the report, and a piece count that disagrees with the size is added as a problem.
constexpr uint64_t TORRENT_SIZE_LIMIT = 32 * 1024 * 1024;  // larger files are not walked
// Bounds the recursion of the decoder; the outermost value is at depth 0.
constexpr int DEPTH_LIMIT = 32;
// Counts every value, dictionary keys included, and so bounds the memory the tree takes.
constexpr size_t NODE_LIMIT = 1000000;
constexpr size_t PIECE_HASH = 20;  // SHA-1

// A bencoded value: an integer, a byte string, a list or a dictionary
// (whose children alternate key and value).
struct Node {
    enum Kind { Integer, Bytes, List, Dictionary } kind = Integer;
    int64_t number = 0;
    // A view into the decoder's input, not a copy.
    std::string_view bytes;
    std::vector<Node> children;

    // Returns the first value that has both the key and the wanted kind, so an entry of another
    // kind is passed over as if absent. On a node that is not a dictionary the loop never starts
    // and the result is null. The pointer refers into this node's children and lasts only as long
    // as they do.
    const Node* Find(std::string_view key, Kind wanted) const {
        for (size_t i = 0; kind == Dictionary && i + 1 < children.size(); i += 2)
            if (children[i].bytes == key && children[i + 1].kind == wanted) return &children[i + 1];
        return nullptr;
    }
};

// A recursive decoder with one cursor, which each successful step leaves just behind what it
// consumed. The cursor and the node count are not reset, so an instance serves for one call of
// Whole.
class Decoder {
public:
    explicit Decoder(std::string_view data) : data_(data) {}
    // The value at the start; false unless the data is exactly one value.
    bool Whole(Node& node) { return Value(node, 0) && at_ == data_.size(); }

private:
    // Reads both integers, which end in 'e', and string lengths, which end in ':'; a minus sign is
    // accepted only for the former. The terminator is consumed as well.
    bool Digits(char end, int64_t& value) {
        size_t start = at_;
        bool negative = end == 'e' && at_ < data_.size() && data_[at_] == '-';
        at_ += negative;
        value = 0;
        while (at_ < data_.size() && data_[at_] >= '0' && data_[at_] <= '9' && at_ - start < 19)
            value = value * 10 + (data_[at_++] - '0');
        // Refuses a number without digits, such as "ie" or "i-e", and one that stops at anything
        // but its terminator.
        if (at_ == start + negative || at_ >= data_.size() || data_[at_] != end) return false;
        ++at_;
        if (negative) value = -value;
        return true;
    }
    // On failure the node may be left partly filled, so the tree is usable only when the whole
    // decode succeeds.
    bool Value(Node& node, int depth) {
        if (at_ >= data_.size() || depth > DEPTH_LIMIT || ++nodes_ > NODE_LIMIT) return false;
        char c = data_[at_];
        if (c == 'i') return ++at_, node.kind = Node::Integer, Digits('e', node.number);
        if (c >= '0' && c <= '9') {
            int64_t length;
            // The cursor is already behind the colon here, so for "4:info" the length 4 is
            // compared with the 4 bytes left.
            if (!Digits(':', length) || uint64_t(length) > data_.size() - at_) return false;
            node.kind = Node::Bytes;
            node.bytes = data_.substr(at_, static_cast<size_t>(length));
            at_ += static_cast<size_t>(length);
            return true;
        }
        if (c != 'l' && c != 'd') return false;
        node.kind = c == 'l' ? Node::List : Node::Dictionary;
        // The loop has no step of its own, since each nested call moves the cursor past one child.
        for (++at_; at_ < data_.size() && data_[at_] != 'e';) {
            node.children.emplace_back();
            if (!Value(node.children.back(), depth + 1)) return false;
            // The count includes the child just read, so odd counts (1, 3, 5) are keys, which must
            // be byte strings.
            bool key = node.kind == Node::Dictionary && node.children.size() % 2 == 1;
            if (key && node.children.back().kind != Node::Bytes) return false;
        }
        // Either the data ended before the closing 'e', or a dictionary's last key has no value.
        if (at_ >= data_.size() || (node.kind == Node::Dictionary && node.children.size() % 2 != 0))
            return false;
        ++at_;
        return true;
    }

    std::string_view data_;
    size_t at_ = 0, nodes_ = 0;
};

// A torrent's texts are UTF-8 (BEP 3), though old writers wrote others.
std::string Text(TextPolicy texts, const Node* node, size_t limit = 60) {
    // Lets callers pass the result of Find directly; a missing entry becomes an empty text, which
    // they leave out.
    if (!node) return "";
    std::string bytes(node->bytes);
    return FileText(texts, bytes, Utf8OrAscii(bytes), limit);
}

struct Contents {
    uint64_t files = 0, size = 0;
    bool sized = true;  // every file states a length
};

// A length directly in the info dictionary means a single file; otherwise the files list is added
// up. With neither, the count stays 0 and the size unknown, so both are left out of the report.
Contents FilesOf(const Node& info) {
    Contents contents;
    if (const Node* length = info.Find("length", Node::Integer)) {
        contents.files = 1;
        // A negative length turns into a huge number here, but the flag set next keeps it from
        // being used.
        contents.size = static_cast<uint64_t>(length->number);
        contents.sized = length->number >= 0;
    } else if (const Node* files = info.Find("files", Node::List)) {
        for (const Node& file : files->children) {
            const Node* length = file.Find("length", Node::Integer);
            // One entry without a usable length makes the total unknown for good, while the files
            // are still counted.
            contents.sized &= length && length->number >= 0;
            if (length && length->number >= 0) contents.size += uint64_t(length->number);
            ++contents.files;
        }
    } else {
        contents.sized = false;
    }
    return contents;
}

// Each piece but the last is whole: the pieces' hashes must cover the
// files' size, no more and no less.
void CheckPieces(const Node& info, const Contents& contents, Report& report) {
    const Node* pieceLength = info.Find("piece length", Node::Integer);
    const Node* pieces = info.Find("pieces", Node::Bytes);
    // Without these entries there is nothing to compare; a piece length of zero would also divide
    // by zero below.
    if (!pieceLength || !pieces || !contents.sized || pieceLength->number <= 0) return;
    uint64_t length = uint64_t(pieceLength->number);
    // Rounds up: 100000 bytes in pieces of 32768 make 3 whole pieces and a remainder, so 4 hashes,
    // or 80 bytes, are wanted.
    uint64_t wanted = contents.size / length + (contents.size % length != 0);
    if (pieces->bytes.size() % PIECE_HASH != 0)
        report.Problem("BitTorrent piece hashes take " + Plural(pieces->bytes.size(), "byte") +
                       ", not a multiple of 20");
    else if (pieces->bytes.size() / PIECE_HASH != wanted)
        report.Problem("BitTorrent metainfo holds " +
                       Plural(pieces->bytes.size() / PIECE_HASH, "piece hash") + " for " +
                       Plural(contents.size, "byte") + " in pieces of " + SizeText(length) + " (" +
                       std::to_string(wanted) + " wanted)");
}

void ReportDetail(const Node& root, Report& report) {
    std::vector<std::string> parts;
    if (std::string tracker = Text(report.texts, root.Find("announce", Node::Bytes), 80);
        !tracker.empty())
        parts.push_back("tracker " + tracker);
    // A negative date is skipped, as the unsigned conversion would make it a far future time.
    if (const Node* date = root.Find("creation date", Node::Integer); date && date->number >= 0)
        parts.push_back("created " + UtcTime(uint64_t(date->number)));
    if (std::string comment = Text(report.texts, root.Find("comment", Node::Bytes));
        !comment.empty())
        parts.push_back("comment " + Quoted(comment));
    std::string detail;
    for (const std::string& part : parts) detail += (detail.empty() ? "" : ", ") + part;
    if (!detail.empty()) report.Add(LineKind::Detail, detail);
}

}  // namespace

bool IdentifyTorrent(Reader& file, Report& report) {
    // A dictionary's first key is a byte string, so a digit must follow the 'd'. This turns most
    // other files away before the whole file is loaded.
    if (file.Size() > TORRENT_SIZE_LIMIT || file.Size() < 2 || file.U8(0) != 'd' ||
        file.U8(1) < '0' || file.U8(1) > '9')
        return false;
    // Must stay alive and unchanged while root is in use.
    std::vector<uint8_t> bytes = file.Block(0, static_cast<size_t>(file.Size()));
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Node root;
    const Node* info = nullptr;
    // The info pointer refers into root, which is not altered from here on.
    if (!Decoder(data).Whole(root) || !(info = root.Find("info", Node::Dictionary))) return false;
    std::string line = "BitTorrent metainfo";
    if (const Node* version = info->Find("meta version", Node::Integer); version)
        line += " (v" + std::to_string(version->number) + ")";
    if (std::string name = Text(report.texts, info->Find("name", Node::Bytes)); !name.empty())
        line += ", " + Quoted(name);
    Contents contents = FilesOf(*info);
    if (contents.files) line += ", " + Plural(contents.files, "file");
    if (contents.sized) line += ", " + SizeText(contents.size);
    if (const Node* priv = info->Find("private", Node::Integer); priv && priv->number == 1)
        line += ", private";
    report.Add(LineKind::Format, line);
    if (std::string creator = Text(report.texts, root.Find("created by", Node::Bytes));
        !creator.empty())
        report.Add(LineKind::Creator, creator);
    ReportDetail(root, report);
    // A mismatch only adds a problem; the file still counts as identified.
    CheckPieces(*info, contents, report);
    return true;
}

}  // namespace qvrc
