// What built a program, from the marks that language runtimes, compilers'
// start-up code and bundlers leave in it whatever its format (ELF, PE or
// Mach-O): texts of their runtimes among its data, the libraries it loads,
// the names of the sections, notes and resources they add, and trailers
// after the program. Each mark is a row of the tables in runtime_marks.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

// The data sections' bytes searched: each section's first and last parts.
constexpr size_t RUNTIME_DATA_HEAD = 1 << 20, RUNTIME_DATA_TAIL = 1 << 20;
constexpr size_t RUNTIME_TAIL = 4096;  // bytes of the file's end read for trailers

// What a program shows of itself, gathered by its format's parser.
struct ProgramMarks {
    // Its sections' names, and the names of what it holds: an ELF note's
    // owner, a PE resource's name.
    std::vector<std::string> names;
    std::vector<std::string> libraries;  // the libraries it loads, as named
    std::string data;                    // bounded parts of its data sections, each after a NUL
    std::string tail;  // the last bytes (up to RUNTIME_TAIL), before a signature's certificates
    std::string debugInfo;  // the start of its DWARF information, where the
                            // compilers of its first units name themselves
};

// Up to RUNTIME_DATA_HEAD bytes of the section of `size` bytes at `offset`
// in the file from its start and RUNTIME_DATA_TAIL before its end (fewer
// where the file ends sooner), appended to ProgramMarks::data.
void AddSectionData(std::string& data, Reader& file, uint64_t offset, uint64_t size);

// The languages, runtimes and bundlers whose marks the program holds, e.g.
// "Haskell (GHC 9.0.2)", "Ada (GNAT 12.2.0)", "Node.js single executable".
std::vector<std::string> RuntimeMarks(TextPolicy texts, const ProgramMarks& marks);

// Adds `name` to `names` unless one of the same language (the same first
// word) is there: the longer of the two, which says more, is kept.
void MergeToolchain(std::vector<std::string>& names, const std::string& name);

// The text `mark` at its next place from `from` on where it goes on past
// itself: a bare copy, ended right after the mark, is what a program that
// looks for it keeps (this scanner's own tables among them), not the
// runtime's text.
size_t FindText(std::string_view data, std::string_view mark, size_t from = 0);

}  // namespace qvrc
