/*
 * Guesses the encoding of a byte sample in two stages. The Japanese double-byte encodings come
 * first, since their byte structure can be checked strictly; a sample passes only if it parses and
 * holds enough kana. Otherwise the bytes from 0x80 up are counted, and the counts are compared
 * with the letter frequencies of each candidate language as its code page would place them. The
 * closest candidate above a threshold gives the text, and an empty string means no answer.
 */
#include "formats/documents/code_pages.h"

#include <cmath>
#include <iterator>

namespace qvrc {
namespace {

constexpr size_t MIN_HIGH_BYTES = 24;      // fewer say too little
constexpr double MIN_SIMILARITY = 0.75;    // of the byte distribution to the language's
constexpr size_t MIN_DOUBLE_BYTE = 8;      // characters, for the Japanese encodings
constexpr size_t KANA_SHARE_PERCENT = 15;  // Japanese text is rich in kana

// Letters of a language, most frequent first, with their share of letters
// in ordinary text (per mille).
struct Letter {
    char32_t code;
    uint16_t weight;
};

constexpr Letter RUSSIAN[] = {
    {U'о', 110}, {U'е', 85}, {U'а', 80}, {U'и', 74}, {U'н', 67}, {U'т', 63}, {U'с', 55}, {U'р', 47},
    {U'в', 45},  {U'л', 44}, {U'к', 35}, {U'м', 32}, {U'д', 30}, {U'п', 28}, {U'у', 26}, {U'я', 20},
    {U'ы', 19},  {U'ь', 17}, {U'г', 17}, {U'з', 16}, {U'б', 16}, {U'ч', 14}, {U'й', 12}, {U'х', 10},
    {U'ж', 9},   {U'ш', 7},  {U'ю', 6},  {U'ц', 5},  {U'щ', 4},  {U'э', 3},  {U'ф', 3},
};
constexpr Letter GREEK[] = {
    {U'α', 110}, {U'τ', 80}, {U'ο', 85}, {U'ι', 70}, {U'ε', 70}, {U'ν', 65}, {U'σ', 45}, {U'ρ', 45},
    {U'κ', 40},  {U'π', 40}, {U'μ', 35}, {U'η', 35}, {U'υ', 30}, {U'ς', 30}, {U'λ', 28}, {U'ά', 20},
    {U'γ', 18},  {U'δ', 17}, {U'ί', 17}, {U'ό', 16}, {U'έ', 15}, {U'ω', 15}, {U'ή', 12}, {U'θ', 12},
    {U'χ', 10},  {U'ύ', 7},  {U'ώ', 7},  {U'φ', 6},  {U'β', 6},  {U'ξ', 3},  {U'ζ', 3},
};
constexpr Letter THAI[] = {
    {U'า', 80}, {U'น', 65}, {U'ร', 58}, {U'อ', 55}, {U'ก', 53}, {U'่', 45},  {U'เ', 45}, {U'ง', 42},
    {U'ม', 42}, {U'ย', 35}, {U'ั', 35},  {U'ล', 33}, {U'ว', 32}, {U'ด', 30}, {U'ท', 30}, {U'ส', 28},
    {U'ต', 26}, {U'ี', 26},  {U'ิ', 25},  {U'้', 25},  {U'ค', 23}, {U'ไ', 20}, {U'ห', 20}, {U'บ', 20},
    {U'ะ', 15}, {U'ป', 15}, {U'แ', 15}, {U'จ', 15}, {U'พ', 14}, {U'ข', 12}, {U'ุ', 10},  {U'ช', 10},
    {U'ื', 10},  {U'ู', 8},   {U'็', 8},   {U'โ', 8},  {U'ใ', 10}, {U'ซ', 5},  {U'ผ', 5},
};

// Where each code page puts a letter (0: it has none there).
uint8_t Windows1251(char32_t c) {
    // Capitals and small letters form one unbroken run of 64, so a plain offset serves: U'о' is
    // 0x2E after U'А' and lands on 0xEE.
    if (c >= U'А' && c <= U'я') return static_cast<uint8_t>(0xC0 + (c - U'А'));
    return c == U'ё' ? 0xB8 : 0;
}
uint8_t Koi8R(char32_t c) {
    // The string is in code page order, so a letter's index is its offset from 0xC0: U'о' has
    // index 15 and gives 0xCF. Capitals are not found and give 0.
    static const char32_t lower[] = U"юабцдефгхийклмнопярстужвьызшэщчъ";
    for (int i = 0; i < 32; ++i)
        if (lower[i] == c) return static_cast<uint8_t>(0xC0 + i);
    return 0;
}
uint8_t Ibm866(char32_t c) {
    // The small letters lie in two separate blocks of sixteen, 0xA0 to 0xAF and 0xE0 to 0xEF,
    // hence two ranges.
    if (c >= U'а' && c <= U'п') return static_cast<uint8_t>(0xA0 + (c - U'а'));
    if (c >= U'р' && c <= U'я') return static_cast<uint8_t>(0xE0 + (c - U'р'));
    return 0;
}
uint8_t Iso8859_5(char32_t c) {
    return c >= U'А' && c <= U'я' ? static_cast<uint8_t>(0xB0 + (c - U'А')) : 0;
}
uint8_t Greek(char32_t c) {  // ISO-8859-7 and windows-1253 agree on the letters
    // For example U'α', 0x3B1, becomes 0xE1.
    return c >= 0x0384 && c <= 0x03CE ? static_cast<uint8_t>(c - 0x2D0) : 0;
}
uint8_t Tis620(char32_t c) {  // and windows-874, ISO-8859-11
    return c >= 0x0E01 && c <= 0x0E5B ? static_cast<uint8_t>(c - 0x0E00 + 0xA0) : 0;
}

// The four Cyrillic candidates share one letter table and differ only in `place`, so what tells
// them apart is where the same frequencies fall among the bytes.
struct Candidate {
    const char* text;
    const Letter* letters;
    size_t count;
    // Must return 0 or a byte from 0x80 up, because Similarity subtracts 0x80 to index its array.
    uint8_t (*place)(char32_t);
};

const Candidate CANDIDATES[] = {
    {"Cyrillic 8-bit text, likely windows-1251", RUSSIAN, std::size(RUSSIAN), Windows1251},
    {"Cyrillic 8-bit text, likely KOI8-R", RUSSIAN, std::size(RUSSIAN), Koi8R},
    {"Cyrillic 8-bit text, likely IBM866", RUSSIAN, std::size(RUSSIAN), Ibm866},
    {"Cyrillic 8-bit text, likely ISO-8859-5", RUSSIAN, std::size(RUSSIAN), Iso8859_5},
    {"Greek 8-bit text, likely ISO-8859-7 or windows-1253", GREEK, std::size(GREEK), Greek},
    {"Thai 8-bit text, likely TIS-620 or windows-874", THAI, std::size(THAI), Tis620},
};

// Cosine similarity of the high bytes seen to the candidate's letters.
double Similarity(const uint64_t (&seen)[128], const Candidate& candidate) {
    double expected[128] = {};
    // The tables list small letters only. High bytes that no listed letter maps to still add to
    // seenNorm, so they lower the score.
    for (size_t i = 0; i < candidate.count; ++i)
        if (uint8_t byte = candidate.place(candidate.letters[i].code))
            expected[byte - 0x80] += candidate.letters[i].weight;
    double dot = 0, seenNorm = 0, expectedNorm = 0;
    for (int i = 0; i < 128; ++i) {
        dot += seen[i] * expected[i];
        seenNorm += double(seen[i]) * seen[i];
        expectedNorm += expected[i] * expected[i];
    }
    // Dividing by both lengths makes the score independent of sample size and table totals; with
    // no negative counts it lies between 0 and 1. The test avoids dividing by zero.
    return seenNorm && expectedNorm ? dot / std::sqrt(seenNorm * expectedNorm) : 0;
}

// The sample as EUC-JP (or Shift_JIS) characters: false at the first byte
// that breaks the encoding; a character cut by the sample's end is fine.
bool EucJp(const std::vector<uint8_t>& s, size_t& doubles, size_t& kana) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = s[i];
        // 0x8F leads three bytes, 0x8E a half-width katakana of two, and 0xA1 to 0xFE an ordinary
        // two-byte character; other high bytes break the encoding.
        size_t length = c < 0x80                                  ? 1
                        : c == 0x8F                               ? 3
                        : (c == 0x8E || (c >= 0xA1 && c <= 0xFE)) ? 2
                                                                  : 0;
        if (length == 0) return false;
        for (size_t k = 1; k < length && i + k < s.size(); ++k)
            if (s[i + k] < 0xA1 || s[i + k] > 0xFE) return false;
        // Lead bytes 0xA4 and 0xA5 are the hiragana and katakana rows. Half-width and three-byte
        // characters are left out of both counts.
        if (length == 2 && c != 0x8E) doubles += 1, kana += c == 0xA4 || c == 0xA5;
        i += length;
    }
    return true;
}

bool ShiftJis(const std::vector<uint8_t>& s, size_t& doubles, size_t& kana) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = s[i];
        // ASCII and half-width katakana take one byte and do not count as doubles.
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
            ++i;
            continue;
        }
        if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) return false;
        // A lead byte at the very end has no second byte to check, but is still counted.
        if (i + 1 < s.size()) {
            uint8_t t = s[i + 1];
            if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        }
        doubles += 1, kana += c == 0x82 || c == 0x83;
        i += 2;
    }
    return true;
}

bool IsJapanese(size_t doubles, size_t kana) {
    // Both conditions must hold: 8 doubles need 2 kana, as 100 falls short of 120, and 40 doubles
    // need 6.
    return doubles >= MIN_DOUBLE_BYTE && kana * 100 >= doubles * KANA_SHARE_PERCENT;
}

}  // namespace

std::string CodePageText(const std::vector<uint8_t>& sample) {
    size_t doubles = 0, kana = 0;
    if (EucJp(sample, doubles, kana) && IsJapanese(doubles, kana))
        return "Japanese text, likely EUC-JP";
    // EucJp may have counted characters before it failed, so the counts start afresh.
    doubles = kana = 0;
    if (ShiftJis(sample, doubles, kana) && IsJapanese(doubles, kana))
        return "Japanese text, likely Shift_JIS";

    uint64_t seen[128] = {};
    size_t high = 0;
    for (uint8_t c : sample)
        if (c >= 0x80) ++seen[c - 0x80], ++high;
    if (high < MIN_HIGH_BYTES) return "";
    const Candidate* best = nullptr;
    // Starting at the threshold means a candidate must score above 0.75 to be chosen at all; on a
    // tie the earlier one in the table stays.
    double bestScore = MIN_SIMILARITY;
    for (const Candidate& candidate : CANDIDATES) {
        double score = Similarity(seen, candidate);
        if (score > bestScore) best = &candidate, bestScore = score;
    }
    return best ? best->text : "";
}

}  // namespace qvrc
