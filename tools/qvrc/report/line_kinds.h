// Every kind of line the scanner prints, in one table: its label, its place
// in the output and what it means. The output puts the labels on; --help
// and the READMEs' legends are made from the same rows (output/legend.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fields/text_policy.h"

namespace qvrc {

constexpr size_t MAX_LINE_LENGTH = 120;
// Lists end two characters short of the line's length, so that their own
// "..." rather than the line's cut shows where names were left out.
constexpr size_t LIST_LINE_LENGTH = MAX_LINE_LENGTH - 2;

enum class LineKind {
    Format,
    BuiltWith,
    Packer,
    Protector,
    Packed,
    Installer,
    Archive,
    Product,
    Signature,
    DebugFile,
    BuildId,
    Uuid,
    Hardening,
    Linked,
    Sections,
    Overlay,
    Members,
    Boxes,
    CustomSections,
    FontVersion,
    FirstFont,
    Creator,
    BackingFile,
    Generator,
    DatabaseFormat,
    Names,
    ZoneRule,
    BlockMap,
    Lumps,
    Title,
    Author,
    Source,
    Header,
    Arguments,
    Key,
    FirstCertificate,
    Content,
    EncryptedSafe,
    WrittenBy,
    System,
    Hardware,
    Translator,
    FirstModule,
    Detail,
    Holds,
    Entropy,
    SectionEntropy,
    Problem,
    Error
};

struct LineKindRow {
    LineKind kind;
    // Lines are shown by place, the lowest first, the order found kept
    // within a place; when room runs out, the later places give way first.
    int place;
    const char* label;    // printed as "label: value"; empty for none
    const char* legend;   // how the legends name a line without a label
    const char* meaning;  // one sentence; a guess says it is one
};

// The rows in the order of their places.
const std::vector<LineKindRow>& LineKinds();
const LineKindRow& KindRow(LineKind kind);

// "built with: " + value; the value alone for a kind without a label.
std::string Labelled(LineKind kind, const std::string& value);
// The characters the label takes, its ": " included.
size_t LabelWidth(LineKind kind);
// Room for a list in a line of `kind` whose value already holds `used`
// characters before it; WHOLE_TEXT_LIMIT when texts are kept whole.
size_t ListRoom(TextPolicy texts, LineKind kind, size_t used = 0);

}  // namespace qvrc
