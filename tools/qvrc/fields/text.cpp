/*
 * Builds the short texts that report lines are made of: hex, counted nouns, joined lists, signer
 * lines and printable ASCII. The functions that take a TextPolicy first pass their length limit
 * through TextLimit, then cut to the result and mark the cut with "...". Where those dots count
 * differs: Shortened fits them inside its size, while JoinLimited and Printable add them beyond
 * the limit.
 */
#include "fields/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qvrc {
namespace {

constexpr size_t NAME_FRAME = 18;                  // ' by ""' and ' (issuer "")'
constexpr char HEX_DIGITS[] = "0123456789abcdef";  // byte dumps and JSON's escapes

std::string Shortened(const std::string& name, size_t size) {
    // At size 8, "Example Corp" becomes "Examp...". At 3 or less only the dots are left, three
    // characters even for size 0.
    return name.size() <= size ? name : name.substr(0, size > 3 ? size - 3 : 0) + "...";
}

// The signer's and issuer's names cut, the longer first, to fit in `room`.
void FitNames(std::string& signer, std::string& issuer, size_t room) {
    if (signer.size() + issuer.size() <= room) return;
    // A name within half the room stays whole and the other gets the rest: with room 40, names of
    // 10 and 50 become 10 and 30. Both cannot be within half here, since together they exceed the
    // room.
    size_t half = room / 2;
    if (signer.size() <= half) {
        issuer = Shortened(issuer, room - signer.size());
    } else if (issuer.size() <= half) {
        signer = Shortened(signer, room - issuer.size());
    } else {
        signer = Shortened(signer, half);
        issuer = Shortened(issuer, room - half);
    }
}

}  // namespace

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string HexText(const std::string& bytes) {
    std::string out;
    // Unsigned, because a negative char would shift to a negative index.
    for (unsigned char c : bytes) {
        out += HEX_DIGITS[c >> 4];
        out += HEX_DIGITS[c & 0xF];
    }
    return out;
}

std::string Plural(uint64_t count, const char* noun) {
    std::string word = noun;
    if (count != 1) {
        // "entry", "entries"; but "key", "keys", "way", "ways"
        bool vowelY = word.size() > 1 &&
                      std::string("aeiou").find(word[word.size() - 2]) != std::string::npos;
        // The two steps work in turn: "entry" becomes "entrie" here and gains its "s" below. A
        // count of 0 takes the plural too.
        if (word.size() > 1 && word.back() == 'y' && !vowelY)
            word = word.substr(0, word.size() - 1) + "ie";
        if (word.back() == 's') word += 'e';  // "alias", "aliases"
        word += 's';
    }
    return std::to_string(count) + " " + word;
}

std::string JoinLimited(TextPolicy texts, const std::vector<std::string>& names, size_t limit,
                        const char* separator) {
    limit = TextLimit(texts, limit);
    std::string joined;
    for (const std::string& name : names) {
        std::string next = joined.empty() ? name : joined + separator + name;
        // Names are added whole or not at all, and the first that does not fit ends the list, even
        // if a later one would. With limit 10 and ", ", "abcd", "efgh", "ij" gives "abcd, efgh,
        // ...".
        if (next.size() > limit)
            return joined + (joined.empty() ? "..." : std::string(separator) + "...");
        joined = next;
    }
    return joined;
}

std::string SignerLine(TextPolicy texts, const std::string& start, std::string signer,
                       std::string issuer, const std::string& tail, size_t length) {
    length = TextLimit(texts, length);
    // The min keeps the unsigned subtraction from wrapping: when the fixed parts fill the length,
    // the room is 0. Both names' frames are reserved even if one is empty; `start` and `tail` are
    // never cut.
    FitNames(signer, issuer, length - std::min(length, start.size() + tail.size() + NAME_FRAME));
    std::string line = start;
    if (!signer.empty()) line += " by \"" + signer + "\"";
    if (!issuer.empty()) line += " (issuer \"" + issuer + "\")";
    return line + tail;
}

std::string Printable(TextPolicy texts, const std::string& text, size_t limit) {
    limit = TextLimit(texts, limit);
    std::string printable;
    for (unsigned char c : text) {
        // Tested before adding, so a text of exactly `limit` characters gets no dots.
        if (printable.size() >= limit) return printable + "...";
        printable += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return printable;
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace qvrc
