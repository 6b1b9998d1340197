// The scanner's own simple formats, one row each:
//
//   format | NAME | PLACE | PATTERN [| VERSION]
//
// A row names the file NAME (", version V" when VERSION reads one) when its
// pattern matches and no recogniser with a stronger mark named the file
// first; guesses come after the rows. A format that needs walking a
// structure, a checksum or a count is a recogniser of its family instead.
#include "formats/format_rows.h"

namespace qvrc {
namespace {

const char* const FORMAT_ROWS[] = {
    "format | LZ4 compressed data (legacy format)        | at:0 | 02 21 4C 18",
    "format | thin ar archive (members stored elsewhere) | at:0 | \"!<thin>\" 0A",
};

std::string JoinRows() {
    std::string text;
    for (const char* row : FORMAT_ROWS) text += std::string(row) + "\n";
    return text;
}

}  // namespace

const RuleSet& BuiltinFormatRows() {
    static const RuleSet rows = ParseRules(JoinRows(), "built-in");
    return rows;
}

}  // namespace qvrc
