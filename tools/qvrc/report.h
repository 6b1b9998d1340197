// What the scanner found, and how it becomes the lines it prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvrc {

// A part of the file whose entropy is reported on its own (PE sections).
struct Region {
    std::string name;
    uint64_t offset;
    uint64_t size;
};

// What a line of the identity says; the first line of a file names its format.
enum class LineKind { Format, BuiltWith, Packer, Installer, Product, Signature, DebugFile, Hardening, Linked, Sections, Detail };

struct Report {
    std::vector<std::string> identity;  // most important first
    std::vector<std::string> problems;  // parse problems, shown on request
    std::vector<Region> regions;

    void Add(std::string line) { identity.push_back(std::move(line)); }
    void Add(LineKind, std::string line) { Add(std::move(line)); }
    void Problem(std::string line) { problems.push_back(std::move(line)); }
};

// Helpers for the parsers' lines.
std::string Hex(uint64_t value);
std::string Plural(uint64_t count, const char* noun);  // "1 entry", "2 entries"
// Names joined by blanks, cut with "..." before the line grows past `limit`.
std::string JoinLimited(const std::vector<std::string>& names, size_t limit,
                        const char* separator = " ");
// Printable text of up to `limit` characters; other bytes shown as '?'.
std::string Printable(const std::string& text, size_t limit);

}  // namespace qvrc
