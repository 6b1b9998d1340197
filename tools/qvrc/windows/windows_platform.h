// The Windows layer's calls for the run (core/platform.h): printed text in
// the system's code page, as a console or the module takes it, CR LF lines
// as they are, the whole output of a file in one write; files opened,
// folders walked and the rules file read by their wide names; help asked
// for with /? too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/batch.h"
#include "core/json_run.h"
#include "core/platform.h"
#include "windows/file_source.h"
#include "windows/folder_walk.h"
#include "windows/text_conversion.h"
#include "windows/user_rules_file.h"

namespace qvrc {

class WindowsPlatform : public Platform {
public:
    const Conventions& Ways() const override { return WINDOWS_CONVENTIONS; }

    std::string Printed(const std::string& utf8) const override {
        return Narrow(CP_ACP, Widen(CP_UTF8, utf8));
    }

    std::string WithLineEnds(const std::string& lines) const override { return lines; }

    bool Write(const std::string& text) override { return WriteAll(STD_OUTPUT_HANDLE, text); }

    void WriteError(const std::string& text) override { WriteAll(STD_ERROR_HANDLE, text); }

    std::string ReadUserRules(std::string& problem) override {
        return qvrc::ReadUserRules(problem);
    }

    ScanResult ScanFileText(const std::string& path, const std::string& shown,
                            const ScanOptions& options) override {
        return qvrc::ScanFileText<FileSource>(Widen(CP_UTF8, path), shown, options);
    }

    int ScanJson(const ScanOptions& options) override { return RunJson(*this, options); }

    // For RunJson (core/json_run.h).
    using Entry = WalkEntry;

    bool Walk(const std::string& argument, ordered::Feed<Entry>& feed) {
        return qvrc::Walk(Widen(CP_UTF8, argument), feed);
    }

    // The line as it came, not cut at a NUL as a wide name would be.
    Entry Refused(const std::string& path, const std::string& problem) {
        return {Widen(CP_UTF8, path), {path, ""}, problem};
    }

    size_t ReadInput(char* buffer, size_t size) {
        DWORD got = 0;
        bool read = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(size), &got,
                             nullptr);
        return read ? got : 0;
    }

    ScanResult ScanEntry(const Entry& entry, const ScanOptions& options) {
        return ScanFileJson<FileSource>(entry.path, entry.problem, entry.inFolder, entry.shown,
                                        options);
    }

private:
    static bool WriteAll(DWORD stream, const std::string& text) {
        DWORD written = 0;
        return WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()),
                         &written, nullptr) &&
               written == text.size();
    }
};

}  // namespace qvrc
