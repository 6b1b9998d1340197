/*
 * Keeps the table of line kinds and derives from it both the labels of printed lines and the two
 * legends. KindRow finds a kind's row; Labelled and LabelWidth build on it, and ListRoom on
 * LabelWidth, so a label changed in its row changes the text and the room left for values
 * together. The legends walk the rows as they stand, which makes the order of the rows the order a
 * reader sees.
 */
#include "report/line_kinds.h"

#include "report/report.h"

#include <algorithm>

namespace qvrc {
namespace {

// Two blanks, the 15 characters of the longest label and its colon make 18, which leaves a gap of
// four.
constexpr size_t LEGEND_NAME_WIDTH = 22;  // "  section entropy:" and its gap
// Has to equal the length of the ": " that Labelled writes, or the room worked out from LabelWidth
// would be wrong.
constexpr size_t LABEL_FRAME = 2;          // ": " after a label

// Meanings stay within MAX_LINE_LENGTH - LEGEND_NAME_WIDTH characters, so
// that each is one line of --help.
const std::vector<LineKindRow> ROWS = {
    {LineKind::Format, 0, "", "first line",
     "the file's type from its structure or fixed marks: format, machine, EXE or DLL, size..."},
    {LineKind::BuiltWith, 1, "built with", "",
     "compilers, linkers, languages and runtimes, from the headers or a rule's match of bytes"},
    {LineKind::Packer, 2, "packer", "",
     "an executable packer, a guess from a rule's match of bytes (\"signature match\")"},
    {LineKind::Protector, 2, "protector", "",
     "a protector or obfuscator, a guess from a rule's match of bytes (\"signature match\")"},
    {LineKind::Packed, 2, "packed", "",
     "a guess that the program is packed, from two or more signs in its shape, named in brackets"},
    {LineKind::Installer, 3, "installer", "",
     "the installer that made the program, a guess from a rule's match of bytes"},
    {LineKind::Archive, 3, "archive", "",
     "an archive in the overlay or a resource, a guess from a rule's match of bytes"},
    {LineKind::Product, 4, "product", "",
     "name, version and maker as the program's version resource states them, unchecked"},
    {LineKind::Signature, 5, "signature", "",
     "the code signature: its signer and whether the file's digest matches (chain not checked)"},
    {LineKind::DebugFile, 6, "debug file", "",
     "where the program's debug symbols were written when it was built"},
    {LineKind::BuildId, 6, "build id", "",
     "the ELF build id that ties the program to its debug symbols"},
    {LineKind::Uuid, 6, "uuid", "",
     "the Mach-O UUID that ties the program to its debug symbols"},
    {LineKind::Hardening, 7, "hardening", "",
     "the exploit mitigations the program asks for (ASLR, DEP, CFG, PIE, RELRO, ...)"},
    {LineKind::Linked, 8, "linked", "",
     "when the program was linked (its own timestamp), or how: statically, or the libraries it needs"},
    {LineKind::Sections, 9, "sections", "",
     "the names of an executable's or object file's sections"},
    {LineKind::Overlay, 9, "overlay", "",
     "bytes behind the end of an executable's image (installers and archives keep data there)"},
    {LineKind::Detail, 10, "", "other lines",
     "more of what the format holds: partitions, volume serials, members, tags, slices..."},
    {LineKind::Entropy, 11, "entropy", "",
     "bits per byte; from 7.20 \"packed or encrypted\", from 6.80 \"compressed\" (or \"as JPEG data is\")"},
    {LineKind::SectionEntropy, 11, "section entropy", "",
     "bits per byte of each region's raw data, such as an executable's sections"},
    {LineKind::Problem, 12, "problem", "",
     "what is damaged, cut short or impossible in the file, or wrong in the rules file"},
    {LineKind::Error, 13, "error", "",
     "the file could not be scanned: missing, unreadable, empty, a folder or a device (exit 1)"},
};

// A row without a label gets no colon here, because its lines are printed without one too.
std::string LegendName(const LineKindRow& row) {
    return *row.label ? std::string(row.label) + ":" : std::string(row.legend);
}

}  // namespace

const std::vector<LineKindRow>& LineKinds() { return ROWS; }

const LineKindRow& KindRow(LineKind kind) {
    // The result is dereferenced without a test, which holds because each LineKind has a row; a
    // new kind needs its row before it is used. The reference points into the table itself, so
    // callers may keep it.
    return *std::find_if(ROWS.begin(), ROWS.end(),
                         [kind](const LineKindRow& row) { return row.kind == kind; });
}

std::string Labelled(LineKind kind, const std::string& value) {
    const char* label = KindRow(kind).label;
    return *label ? std::string(label) + ": " + value : value;
}

size_t LabelWidth(LineKind kind) {
    size_t label = std::char_traits<char>::length(KindRow(kind).label);
    // A kind without a label takes no room at all, not LABEL_FRAME, since Labelled then adds no ":
    // ". For "entropy" the width is 7 + 2 = 9.
    return label ? label + LABEL_FRAME : 0;
}

size_t ListRoom(LineKind kind, size_t used) {
    if (WholeTextsWanted()) return WHOLE_TEXT_LIMIT;
    size_t taken = LabelWidth(kind) + used;
    // Compared before subtracting, because a size_t would wrap round to a huge room. For "section
    // entropy" with nothing used, 15 + 2 are taken and 118 - 17 = 101 are left; a label and value
    // that already fill the line leave 0.
    return taken < LIST_LINE_LENGTH ? LIST_LINE_LENGTH - taken : 0;
}

std::vector<std::string> LegendLines() {
    std::vector<std::string> lines;
    for (const LineKindRow& row : ROWS) {
        std::string name = "  " + LegendName(row);
        // Pads short names to the common column: "  entropy:" grows from 10 to 22 characters. A
        // name too long for the column still gets one blank before its meaning.
        name.resize(std::max(LEGEND_NAME_WIDTH, name.size() + 1), ' ');
        lines.push_back(name + row.meaning);
    }
    return lines;
}

std::vector<std::string> LegendTable() {
    std::vector<std::string> lines = {"| Line | What it means |", "|---|---|"};
    for (const LineKindRow& row : ROWS) {
        // Labels appear as code, just as they are printed; names in round brackets only describe a
        // line and never appear in it.
        std::string name = *row.label ? "`" + LegendName(row) + "`" : "(" + LegendName(row) + ")";
        // The meaning goes in unescaped, so a row's text must not contain "|", which would split
        // the table cell.
        lines.push_back("| " + name + " | " + row.meaning + " |");
    }
    return lines;
}

}  // namespace qvrc
