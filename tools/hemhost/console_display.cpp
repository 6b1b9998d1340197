/*
 * Writes a module's messages, lists and notices as plain text and returns without waiting for a
 * user.
 */
#include <cstdio>

#include "host_display.h"

namespace {

class Console : public HostDisplay {
public:
    void ShowMessage(const std::string& title, const std::string& text) override {
        std::printf("%s: %s\n", title.c_str(), text.c_str());
        // Output to a file or pipe is buffered; flushing makes the message visible at once.
        std::fflush(stdout);
    }
    void ShowList(const std::string& title, const std::vector<std::string>& lines) override {
        std::printf("%s\n", title.c_str());
        for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
    }
    void ShowNotice(const std::string& text) override {
        std::fprintf(stderr, "notice: %s\n", text.c_str());
    }
    void CloseNotice() override { std::fprintf(stderr, "notice closed\n"); }
};

}  // namespace

HostDisplay& ConsoleDisplay() {
    // Built on the first call and shared by all callers, who must not delete it.
    static Console console;
    return console;
}
