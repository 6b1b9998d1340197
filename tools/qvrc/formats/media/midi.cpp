// Standard MIDI files: their format, how many tracks, and the timing.
#include <cstddef>
#include <string>

#include "fields/text.h"
#include "formats/media/media.h"
#include "read/layout.h"

namespace qvrc {
namespace {

struct MidiHeader {
    char type[4];  // "MThd"
    Be32 length;   // 6
    Be16 format, tracks, division;
};
static_assert(sizeof(MidiHeader) == 14);
constexpr uint32_t MIDI_HEADER_LENGTH = 6;
constexpr uint16_t MIDI_FORMAT_LAST = 2, MIDI_SMPTE = 0x8000;

}  // namespace

constexpr uint64_t MIDI_TRACK_HEADER = 8;  // "MTrk" and the chunk's length

// The first track's chunk must follow the header: a second sign beside the
// four bytes of its type.
bool IdentifyMidi(Reader& file, Report& report) {
    MidiHeader h;
    if (!file.Read(0, h) || !HasSignature(h.type, "MThd") ||
        h.length.Value() != MIDI_HEADER_LENGTH || h.format.Value() > MIDI_FORMAT_LAST)
        return false;
    if (!file.Matches(sizeof h, "MTrk")) return false;
    uint16_t division = h.division.Value();
    std::string timing = division & MIDI_SMPTE
                             ? "SMPTE timing"
                             : std::to_string(division) + " ticks per quarter note";
    // Each track is a chunk of its own, eight bytes of header at least.
    uint16_t tracks = h.tracks.Value();
    bool fits = file.Holds(sizeof h, tracks, MIDI_TRACK_HEADER);
    report.Add(LineKind::Format, "MIDI music, format " + std::to_string(h.format.Value()) + ", " +
                                     (fits ? Plural(tracks, "track") + ", " : "") + timing);
    if (!fits)
        report.Problem("MIDI track count " + std::to_string(tracks) + " does not fit the file");
    return true;
}

}  // namespace qvrc
