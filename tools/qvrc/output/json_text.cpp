/*
 * Copies a string sequence by sequence between quotes, sending single-byte characters through an
 * escaper and keeping longer ones whole.
 */
#include "output/json_text.h"

#include "fields/text.h"
#include "fields/unicode.h"

namespace qvrc {
namespace {

void AppendEscaped(unsigned char c, std::string& out) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (c >= 0x20 && c != 0x7F) {
        out += static_cast<char>(c);
        return;
    }
    out += "\\u00" + HexText(std::string(1, static_cast<char>(c)));
}

}  // namespace

std::string JsonString(const std::string& bytes) {
    std::string out = "\"";
    for (size_t at = 0; at < bytes.size();) {
        size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            out += UTF8_REPLACEMENT;
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found.
            ++at;
        } else if (length == 1) {
            AppendEscaped(static_cast<unsigned char>(bytes[at++]), out);
        } else {
            out.append(bytes, at, length);
            at += length;
        }
    }
    return out + "\"";
}

}  // namespace qvrc
