// What a text holds, judged by its content once the text recogniser has
// found it to be text: the form every kind's namer takes, so that the
// kinds of several families (the documents' JSON and markup, the keys' PEM)
// stand in one ordered list, core/text_kinds.cpp, and the text recogniser
// calls none of them by name.
#pragma once

#include <string>

#include "fields/text_encoding.h"
#include "report/report.h"

namespace qvrc {

struct TextSample {
    const std::string& text;  // ASCII-compatible: wider encodings made UTF-8
    bool complete;            // the sample is the whole file, so counts may be given
    // How `text` holds what is beyond ASCII: UTF-8, or bytes of a code page
    // that the text recogniser does not know (Ascii: shown as '?').
    TextCoding coding = TextCoding::Utf8;
};

struct TextName {
    std::string name;
    std::string declaredEncoding;  // what the text says of itself, if it does
    bool saysUtf8 = false;         // XML that declares UTF-8, or no encoding
};

// The name that goes before the text's encoding on the first line ("JSON
// data, an object of 3 members"), or "" when the text is not of the kind;
// it may set `found`'s encoding fields and add lines to `report`.
using TextKindNamer = std::string (*)(const TextSample& sample, Report& report, TextName& found);

struct TextKind {
    const char* name;
    TextKindNamer namer;
};

}  // namespace qvrc
