// A file's findings as one JSON object on one line (JSON Lines), every line
// of every kind whole: the form for programs, beside the ten printed lines.
// The fields are described, with their schema number, in docs/json.md.
#pragma once

#include <cstdint>
#include <string>

#include "measure/entropy.h"
#include "report/report.h"

namespace qvrc {

// Raised when a field changes meaning or goes: 2 when `verdict` became the
// printed verdict ("compressed" for a format compressed by nature).
constexpr int JSON_SCHEMA = 2;

// The kind of a line as JSON names it: its label in the table of line
// kinds ("built with", "entropy", "problem", ...), "format" and "detail"
// for the two kinds printed without one, and "database format" for the
// SQLite line whose label is "format" too.
const char* LineKindName(LineKind kind);

// A file's path as shown: its text in UTF-8 and, when the system's name is
// not exactly that (bytes that are not UTF-8, or unpaired UTF-16
// surrogates), the system's bytes, to find the file by.
struct JsonPath {
    std::string text;
    std::string raw;  // empty when `text` is the name itself
};

// {"schema":2,"path":...,"size":...,"findings":[...],"entropy":{...}}
// and "\n"; the entropy only when `entropy` is given, the problems among
// the findings only when `problems`.
std::string JsonFileObject(const JsonPath& path, uint64_t size, const Report& report,
                           const EntropyResult* entropy, bool problems);
// {"schema":2,"path":...,"error":"cannot open (no such file)"} and "\n".
std::string JsonErrorObject(const JsonPath& path, const std::string& error);

}  // namespace qvrc
