// The scanner's own splitting of its wide command line, against the
// platform's documented rules for C programs: each row is a command line
// and the arguments those rules give for it, the program's name first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/command_line.h"

namespace {

struct Case {
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

const Case CASES[] = {
    // The examples the rules are documented with.
    {LR"(p "a b c" d e)", {L"p", L"a b c", L"d", L"e"}},
    {LR"(p "ab\"c" "\\" d)", {L"p", LR"(ab"c)", LR"(\)", L"d"}},
    {LR"(p a\\\b d"e f"g h)", {L"p", LR"(a\\\b)", L"de fg", L"h"}},
    {LR"(p a\\\"b c d)", {L"p", LR"(a\"b)", L"c", L"d"}},
    {LR"(p a\\\\"b c" d e)", {L"p", LR"(a\\b c)", L"d", L"e"}},
    {LR"(p a"b"" c d)", {L"p", LR"(ab" c d)"}},
    // Blanks: spaces and tabs, any number, at either end too.
    {L"p \t a\t\tb  ", {L"p", L"a", L"b"}},
    {L"p", {L"p"}},
    {L"", {L""}},
    // Empty quoted arguments are arguments.
    {LR"(p "" x "")", {L"p", L"", L"x", L""}},
    // Backslashes before anything but a quote stay, a path's last one too.
    {LR"(p C:\dir\ "C:\a b\\" \\server\share)",
     {L"p", LR"(C:\dir\)", LR"(C:\a b\)", LR"(\\server\share)"}},
    // An odd run before a quote inside quotes gives a literal quote there.
    {LR"(p "a\"b c")", {L"p", LR"(a"b c)"}},
    // An unclosed quote runs to the end of the line.
    {LR"(p "a b)", {L"p", L"a b"}},
    // The program's name: quotes dropped, backslashes plain, blanks inside
    // quotes kept, \" no escape.
    {LR"("C:\Program Files\qvr\qvrc.exe" -h)", {LR"(C:\Program Files\qvr\qvrc.exe)", L"-h"}},
    {LR"(C:\qvr\qvrc.exe x)", {LR"(C:\qvr\qvrc.exe)", L"x"}},
    {LR"(C:\"Program Files"\qvrc.exe x)", {LR"(C:\Program Files\qvrc.exe)", L"x"}},
    {LR"("C:\dir\"qvrc.exe x)", {LR"(C:\dir\qvrc.exe)", L"x"}},
    // Characters outside ASCII pass unchanged (Cyrillic, a CJK character,
    // a surrogate pair).
    {L"p \"\x0444\x0430\x0439\x043B \x8868\" \xD83D\xDE00",
     {L"p", L"\x0444\x0430\x0439\x043B \x8868", L"\xD83D\xDE00"}},
};

TEST(CommandLineSplitTest, FollowsThePlatformRules) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message()
                     << "line: " << testing::PrintToString(std::wstring(c.line)));
        EXPECT_EQ(qvrc::SplitCommandLine(c.line), c.arguments);
    }
}

}  // namespace
