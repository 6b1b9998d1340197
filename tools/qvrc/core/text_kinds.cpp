// Every kind of text named by its content, in the order tried, whichever
// family reads it: the kinds with a mark at the start first; JSON and
// markup, told apart by their first character, after them; PEM blocks,
// which may follow any text; tables last, whose only mark is their shape.
// Adding a kind is adding its namer in its family's folder and its row here.
#include "core/text_kinds.h"

#include "formats/crypto/crypto.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

const TextKind TEXT_KINDS[] = {
    {"Ansible Vault", AnsibleVaultName},
    {"GEDCOM", GedcomName},
    {"S-records and Intel HEX", HexRecordsName},
    // Calendars, cards, subtitles, playlists and pixmaps, by their first line.
    {"iCalendar and vCalendar", CalendarTextName},
    {"vCard", VcardTextName},
    {"WebVTT", WebVttTextName},
    {"M3U and HLS playlists", PlaylistTextName},
    {"XPM", XpmTextName},
    {"SubRip (an index, then a timing line)", SubRipTextName},
    {"JSON", JsonTextName},
    {"XML and its kinds, HTML", MarkupTextName},
    {"PEM", PemTextName},
    {"CSV", CsvTextName},
    {"TSV", TsvTextName},
};

}  // namespace

bool RecogniseText(Reader& file, Report& report) { return IdentifyText(file, report, TEXT_KINDS); }

}  // namespace qvrc
