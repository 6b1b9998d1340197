// PEM text: blocks between "-----BEGIN LABEL-----" and "-----END LABEL-----",
// named by their labels; the first block's Base64 decoded and read as the
// DER object (or, in OpenPGP's armour, the packets) that it holds.
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/crypto/crypto.h"
#include "formats/crypto/der_objects.h"
#include "read/byte_source.h"

namespace qvrc {
namespace {

constexpr char BEGIN[] = "-----BEGIN ";
constexpr char END[] = "-----END ";
constexpr char DASHES[] = "-----";
constexpr size_t LABEL_LIMIT = 40;
constexpr size_t LABELS_SHOWN = 60;  // characters of the label list

struct Block {
    std::string label;
    size_t bodyStart = 0, bodyEnd = 0;
};

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// The body's Base64, after any "Name: value" header lines, up to the
// armour's checksum line ("=abcd") or the padding.
std::vector<uint8_t> Decode(const std::string& text, const Block& block) {
    std::string body;
    for (size_t i = block.bodyStart; i < block.bodyEnd; ++i)
        if (text[i] != '\r') body += text[i];
    size_t blank = body.find("\n\n"), headerEnd = body.find(':');
    if (headerEnd != std::string::npos && blank != std::string::npos && headerEnd < blank)
        body = body.substr(blank + 2);
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '=') break;
        int value = Base64Value(c);
        if (value < 0) continue;  // line ends and blanks
        bits = bits << 6 | static_cast<uint32_t>(value);
        if ((count += 6) >= 8) bytes.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
    }
    return bytes;
}

std::vector<Block> Blocks(const std::string& text) {
    std::vector<Block> blocks;
    for (size_t at = text.find(BEGIN); at != std::string::npos; at = text.find(BEGIN, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') continue;
        size_t labelStart = at + sizeof BEGIN - 1, labelEnd = text.find(DASHES, labelStart);
        size_t lineEnd = text.find('\n', labelStart);
        if (labelEnd == std::string::npos || labelEnd > lineEnd) continue;
        Block block;
        block.label = text.substr(labelStart, labelEnd - labelStart);
        block.bodyStart = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        size_t end = text.find(std::string(END) + block.label + DASHES, block.bodyStart);
        block.bodyEnd = end == std::string::npos ? text.size() : end;  // cut by the sample's end
        blocks.push_back(block);
        if (end == std::string::npos) break;
    }
    return blocks;
}

std::string Contents(const std::vector<uint8_t>& bytes, const std::string& label, Report& report) {
    if (label.compare(0, 4, "PGP ") == 0) {
        MemorySource source(bytes);
        Reader reader(source);
        Report packets(report.texts);
        if (!IdentifyOpenPgp(reader, packets) || packets.lines.empty()) return "";
        for (size_t i = 1; i < packets.lines.size(); ++i)
            report.Add(LineKind::Detail, packets.lines[i].text);
        return packets.lines[0].text;
    }
    return DescribeDerObject(bytes.data(), bytes.size(), report);
}

}  // namespace

std::string PemTextName(const TextSample& sample, Report& report, TextName&) {
    const std::string& text = sample.text;
    bool complete = sample.complete;
    std::vector<Block> blocks = Blocks(text);
    if (blocks.empty()) return "";
    Report details(report.texts);  // of the first block's contents, after the line that names them
    std::string contents = Contents(Decode(text, blocks[0]), blocks[0].label, details);
    std::string first = Quoted(Printable(report.texts, blocks[0].label, LABEL_LIMIT));
    bool single = blocks.size() == 1 && complete;
    if (!single && !contents.empty()) report.Add(LineKind::Detail, "block 1: " + contents);
    report.Append(details);
    if (single) return "PEM block " + first + (contents.empty() ? "" : ": " + contents);
    // Each label once, in the order met, with its count when it repeats (and
    // the whole text was read).
    std::vector<std::string> labels;
    std::vector<size_t> counts;
    for (const Block& block : blocks) {
        std::string label = Quoted(Printable(report.texts, block.label, LABEL_LIMIT));
        size_t i = 0;
        while (i < labels.size() && labels[i] != label) ++i;
        if (i == labels.size()) labels.push_back(label), counts.push_back(0);
        ++counts[i];
    }
    for (size_t i = 0; i < labels.size(); ++i)
        if (counts[i] > 1 && complete) labels[i] += " x" + std::to_string(counts[i]);
    std::string shown = JoinLimited(report.texts, labels, LABELS_SHOWN, ", ");
    return complete ? "PEM, " + Plural(blocks.size(), "block") + ": " + shown
                    : "PEM blocks: " + shown;
}

}  // namespace qvrc
