// What a text holds, judged by its content once the text recogniser has
// found it to be text: JSON, XML and its kinds, HTML, hex records of
// firmware, GEDCOM, Ansible Vault, PEM. Each returns the name that goes
// before the text's encoding on the first line ("JSON data, an object of
// 3 members"), or "" when the text is not of its kind; `complete` says
// that the sample is the whole file, so that counts may be given.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"

namespace qvrc {

struct TextSample {
    const std::string& text;  // ASCII-compatible: wider encodings narrowed to it
    bool complete;
};

struct TextName {
    std::string name;
    std::string declaredEncoding;  // what the text says of itself, if it does
    bool saysUtf8 = false;         // XML that declares UTF-8, or no encoding
};

TextName TextContentName(const TextSample& sample, Report& report);
// A line without the blanks, tabs and CR at either end.
std::string TrimmedLine(const std::string& line);
// The sample's lines without their '\n'; a last line that the sample's end
// cuts off is left out.
std::vector<std::string> SampleLines(const TextSample& sample);

std::string JsonTextName(const TextSample& sample);
// Sets `found`'s encoding fields; returns its name.
std::string MarkupTextName(const TextSample& sample, Report& report, TextName& found);
std::string HexRecordsName(const TextSample& sample, Report& report);  // S-record, Intel HEX
std::string GedcomName(const TextSample& sample, Report& report);
std::string AnsibleVaultName(const TextSample& sample);

}  // namespace qvrc
