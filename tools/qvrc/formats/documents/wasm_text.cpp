/*
 * Recognises WebAssembly text in one forward scan: an index moves past blanks and comments, and
 * the keyword is tested where it stops, so nothing behind the opening is parsed.
 */
#include "formats/documents/wasm_text.h"

namespace qvrc {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past blanks, ";;" line comments and "(; ;)" block comments (which nest).
size_t SkipBlanksAndComments(const std::string& text, size_t at) {
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
        } else if (text.compare(at, 2, ";;") == 0) {
            size_t end = text.find('\n', at);
            at = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(at, 2, "(;") == 0) {
            int depth = 0;
            // The body runs before the test because depth is still 0 at the opening "(;". "(; a (;
            // b ;) ;)" takes it through 1, 2, 1, 0; an unclosed comment runs to the text's end.
            do {
                if (text.compare(at, 2, "(;") == 0)
                    ++depth, at += 2;
                else if (text.compare(at, 2, ";)") == 0)
                    --depth, at += 2;
                else
                    ++at;
            } while (depth > 0 && at < text.size());
        } else {
            break;
        }
    }
    return at;
}

}  // namespace

bool IsWebAssemblyText(const std::string& text) {
    static const std::string MODULE = "(module";
    size_t at = SkipBlanksAndComments(text, 0);
    // At the text's end this compares an empty string, so empty or comment-only input gives false.
    if (text.compare(at, MODULE.size(), MODULE) != 0) return false;
    at += MODULE.size();
    // The keyword ends there: a blank, a name, a comment or the form's end.
    return at == text.size() || IsBlank(text[at]) || text[at] == '$' || text[at] == ')' ||
           text[at] == '(' || text[at] == ';';
}

}  // namespace qvrc
