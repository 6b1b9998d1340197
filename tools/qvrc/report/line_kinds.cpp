/*
 * Holds the one table that ties each kind of line to its place, label and meaning, and answers the
 * questions that depend on it. KindRow finds a kind's row; Labelled and LabelWidth both go through
 * it, one to build the printed text and the other to count what the label adds. ListRoom builds on
 * LabelWidth to tell how many characters a list may still take. The table is constant after it is
 * built, so the functions share no changing state and may be called in any order once static
 * initialisation is over.
 */
#include "report/line_kinds.h"

#include <algorithm>

namespace qvrc {
namespace {

// Must equal the length of the separator that Labelled writes. If one changes without the other,
// ListRoom miscounts and lists end too early or run past their line.
constexpr size_t LABEL_FRAME = 2;  // ": " after a label

// Meanings stay within MAX_LINE_LENGTH - LEGEND_NAME_WIDTH characters, so
// that each is one line of --help.
const std::vector<LineKindRow> ROWS = {
    {LineKind::Format, 0, "", "first line",
     "the file's type, from its structure or fixed marks: format, machine, EXE or DLL, size..."},
    {LineKind::BuiltWith, 1, "built with", "",
     "compilers, linkers, languages, runtimes: from the headers, or a rule's match of bytes"},
    {LineKind::Packer, 2, "packer", "",
     "an executable packer: a guess, from a rule's match of bytes (\"signature match\")"},
    {LineKind::Protector, 2, "protector", "",
     "a protector or obfuscator: a guess, from a rule's match of bytes (\"signature match\")"},
    {LineKind::Packed, 2, "packed", "",
     "a guess that the program is packed, from two or more signs of its shape, named after it"},
    {LineKind::Installer, 3, "installer", "",
     "the installer that made the program: its header parsed, or a guess from a rule's match"},
    {LineKind::Archive, 3, "archive", "",
     "an archive in the overlay or a resource: a guess, from a rule's match of bytes"},
    {LineKind::Product, 4, "product", "",
     "name, version and maker as the program's version resource states them (unchecked)"},
    {LineKind::Signature, 5, "signature", "",
     "the code signature: its signer, and whether the file's digest matches (chain not checked)"},
    {LineKind::DebugFile, 6, "debug file", "",
     "where the program's debug symbols were written when it was built"},
    {LineKind::BuildId, 6, "build id", "",
     "the ELF build id that ties the program to its debug symbols"},
    {LineKind::Uuid, 6, "uuid", "", "the Mach-O UUID that ties the program to its debug symbols"},
    {LineKind::Hardening, 7, "hardening", "",
     "the exploit mitigations the program asks for (ASLR, DEP, CFG, PIE, RELRO, ...)"},
    {LineKind::Linked, 8, "linked", "",
     "when the program was linked (its own timestamp), or how: statically, or needing libraries"},
    {LineKind::Sections, 9, "sections", "",
     "the names of an executable's or object file's sections"},
    {LineKind::Overlay, 9, "overlay", "",
     "bytes behind the end of an executable's image (installers and archives keep data there)"},
    {LineKind::Members, 10, "members", "",
     "the names of an archive's first members, in the archive's order"},
    {LineKind::Boxes, 10, "boxes", "",
     "the top-level boxes of an MP4 or other ISO media file, in the file's order"},
    {LineKind::CustomSections, 10, "custom sections", "",
     "the names of a WebAssembly module's custom sections"},
    {LineKind::FontVersion, 10, "font version", "",
     "the font's version as its naming table states it"},
    {LineKind::FirstFont, 10, "first font", "",
     "the family and style of a font collection's first font"},
    {LineKind::Creator, 10, "creator", "",
     "the program that made the file (a virtual disk, PostScript, media), as the file states it"},
    {LineKind::BackingFile, 10, "backing file", "",
     "the disk image whose contents a virtual disk's changes lie over"},
    {LineKind::Generator, 10, "generator", "",
     "the program that wrote the document (RTF, XML, calendars), as the document states it"},
    {LineKind::DatabaseFormat, 10, "format", "",
     "an SQLite database's schema format, journal mode and the SQLite that last wrote it"},
    {LineKind::Names, 10, "names", "", "the names a compiled terminfo entry answers to"},
    {LineKind::ZoneRule, 10, "rule after the last transition", "",
     "the rule a time zone file gives for the times after its table"},
    {LineKind::BlockMap, 10, "block map", "",
     "where an Apple disk image keeps the property list that maps its blocks"},
    {LineKind::Lumps, 10, "lumps", "",
     "the names of a game data file's (WAD's) first lumps, in the file's order"},
    {LineKind::Title, 10, "title", "", "the document's title, as the document states it"},
    {LineKind::Author, 10, "author", "", "the document's author, as the document states it"},
    {LineKind::Source, 10, "source", "",
     "the program or system a GEDCOM family file says it came from"},
    {LineKind::Header, 10, "header", "", "the text of a hex record file's header record"},
    {LineKind::Arguments, 10, "arguments", "",
     "the command-line arguments a Windows shortcut passes to its target"},
    {LineKind::Key, 10, "key", "",
     "a certificate's or request's public key, and what it is signed with"},
    {LineKind::FirstCertificate, 10, "first certificate", "",
     "the subject and issuer of the first certificate a PKCS #7 or #12 file holds"},
    {LineKind::Content, 10, "content", "", "what a PKCS #7 message holds besides its certificates"},
    {LineKind::EncryptedSafe, 10, "encrypted safe", "",
     "how a PKCS #12 file's encrypted part is encrypted"},
    {LineKind::WrittenBy, 10, "written by", "",
     "the program that wrote a packet capture, as the capture states it"},
    {LineKind::System, 10, "system", "",
     "the operating system a packet capture was written on, as it states it"},
    {LineKind::Hardware, 10, "hardware", "",
     "the hardware a packet capture was written on, as it states it"},
    {LineKind::Translator, 10, "translator", "",
     "the assembler or compiler that wrote an OMF object file, as the file states it"},
    {LineKind::FirstModule, 10, "first module", "", "the name of an OMF library's first module"},
    {LineKind::Detail, 10, "", "other lines",
     "more of what the format holds: partitions, volume serials, tags, slices, counts..."},
    // After every line of the file's own format: its place is theirs, and
    // it is added after them.
    {LineKind::Holds, 10, "holds", "",
     "other files inside, at their offsets, each proved by its structure; \"also\": the file is "
     "one too"},
    {LineKind::Entropy, 11, "entropy", "",
     "bits per byte, a guess: from 7.20 \"packed or encrypted\", 6.80 \"compressed\""
     " (or \"as JPEG data is\")"},
    {LineKind::SectionEntropy, 11, "section entropy", "",
     "bits per byte of each region's raw data, such as an executable's sections"},
    {LineKind::Problem, 12, "problem", "",
     "what is damaged, cut short or impossible in the file, or wrong in the rules file"},
    {LineKind::Error, 13, "error", "",
     "the file could not be scanned: missing, unreadable, a folder, a pipe or a device (exit 1)"},
};

}  // namespace

// Hands out the table itself, not a copy: the reference and the text pointers in its rows stay
// good until the program's static objects are destroyed. The table is built during static
// initialisation, so another source file's static initialiser may run before it is filled.
const std::vector<LineKindRow>& LineKinds() { return ROWS; }

// Searches by the kind stored in each row, not by the enumerator's number, so rows can be moved
// without breaking the lookup. Their order still matters to those who walk LineKinds, which
// promises ascending places.
const LineKindRow& KindRow(LineKind kind) {
    // The result is dereferenced without a test for the end, so every LineKind must have a row. A
    // new enumerator needs its row added along with it.
    return *std::find_if(ROWS.begin(), ROWS.end(),
                         [kind](const LineKindRow& row) { return row.kind == kind; });
}

// Adds the label only; nothing is cut here, so the result can be longer than MAX_LINE_LENGTH.
std::string Labelled(LineKind kind, const std::string& value) {
    const char* label = KindRow(kind).label;
    // An empty label drops the separator too: Format with "ZIP" stays "ZIP", while Packer with
    // "UPX" becomes "packer: UPX".
    return *label ? std::string(label) + ": " + value : value;
}

// Counts what Labelled puts before the value, without building the string.
size_t LabelWidth(LineKind kind) {
    size_t label = std::char_traits<char>::length(KindRow(kind).label);
    // "members" gives 7 + 2 = 9; Format and Detail, which have no label, give 0 rather than a bare
    // 2.
    return label ? label + LABEL_FRAME : 0;
}

size_t ListRoom(TextPolicy texts, LineKind kind, size_t used) {
    // Whole texts are not fitted to a line, so neither the label nor `used` is taken off the
    // limit.
    if (texts == TextPolicy::Whole) return WHOLE_TEXT_LIMIT;
    size_t taken = LabelWidth(kind) + used;
    // Compared before subtracting because size_t is unsigned: with 130 taken, 118 - 130 would wrap
    // to a huge room instead of none. For Members with 20 characters used, 9 + 20 = 29 are taken
    // and 118 - 29 = 89 are left; at exactly 118 taken the room is 0.
    return taken < LIST_LINE_LENGTH ? LIST_LINE_LENGTH - taken : 0;
}

}  // namespace qvrc
