/*
 * Translates EBCDIC bytes to ASCII one for one through a table of runs, each mapping consecutive
 * bytes to consecutive characters. The output has the length of the input, so offsets agree
 * between the two. A '?' in it may be a real question mark (0x6F) or a byte found in no run.
 */
#include "formats/documents/ebcdic.h"

namespace qvrc {
namespace {

struct Run {
    uint8_t first, last;
    char ascii;  // of the first byte; the run's others follow in order
};

// The invariant set of the EBCDIC code pages (IBM037, 500, 1047 and kin).
constexpr Run RUNS[] = {
    {0x81, 0x89, 'a'},  {0x91, 0x99, 'j'},  {0xA2, 0xA9, 's'},  {0xC1, 0xC9, 'A'},
    {0xD1, 0xD9, 'J'},  {0xE2, 0xE9, 'S'},  {0xF0, 0xF9, '0'},  {0x40, 0x40, ' '},
    {0x05, 0x05, '\t'}, {0x0D, 0x0D, '\r'}, {0x15, 0x15, '\n'}, {0x25, 0x25, '\n'},
    {0x4B, 0x4B, '.'},  {0x4C, 0x4C, '<'},  {0x4D, 0x4D, '('},  {0x4E, 0x4E, '+'},
    {0x50, 0x50, '&'},  {0x5C, 0x5C, '*'},  {0x5D, 0x5D, ')'},  {0x5E, 0x5E, ';'},
    {0x60, 0x60, '-'},  {0x61, 0x61, '/'},  {0x6B, 0x6B, ','},  {0x6C, 0x6C, '%'},
    {0x6D, 0x6D, '_'},  {0x6E, 0x6E, '>'},  {0x6F, 0x6F, '?'},  {0x7A, 0x7A, ':'},
    {0x7B, 0x7B, '#'},  {0x7C, 0x7C, '@'},  {0x7D, 0x7D, '\''}, {0x7E, 0x7E, '='},
    {0x7F, 0x7F, '"'},
};

char Ascii(uint8_t byte) {
    for (const Run& run : RUNS)
        if (byte >= run.first && byte <= run.last)
            return static_cast<char>(run.ascii + (byte - run.first));
    return '?';
}

}  // namespace

std::string EbcdicToAscii(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (uint8_t byte : bytes) text += Ascii(byte);
    return text;
}

}  // namespace qvrc
