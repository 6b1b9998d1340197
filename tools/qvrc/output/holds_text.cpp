/*
 * Builds the holds: line from the inside out: each object becomes a phrase, the phrases are joined
 * while they fit, and a note on how far the search got closes the line. The note is made first,
 * because its length is taken into account in the room left for the objects.
 */
#include "output/holds_text.h"

#include <vector>

#include "fields/fields.h"
#include "fields/text.h"

namespace qvrc {
namespace {

// How a second format of the whole file is named: what its readers look
// for, and where.
struct AlsoWords {
    const char* format;  // as the proof names it
    const char* name;
    const char* place;  // before the offset
};
const AlsoWords ALSO_WORDS[] = {
    {"PDF", "a PDF document", ", header at"},
    {"ZIP", "a ZIP archive", " from"},
};

std::string AlsoText(const EmbeddedObject& object) {
    // A format without a row here still gets a phrase, made below from its own name.
    for (const AlsoWords& words : ALSO_WORDS)
        if (object.format == words.format)
            return std::string("also ") + words.name + words.place + " " + Hex(object.offset);
    return "also " + object.format + " from " + Hex(object.offset);
}

std::string Coverage(const HeldObjects& holds) {
    std::vector<std::string> notes;
    // Nothing is said of the extent when either `own` or `searched` reaches the file's size; the
    // other two notes do not depend on it.
    if (holds.own < holds.fileSize && holds.searched < holds.fileSize)
        notes.push_back("searched " + SizeText(holds.searched) + " of " + SizeText(holds.fileSize));
    if (holds.timedOut) notes.push_back("time ran out");
    if (holds.overfull) notes.push_back("too many marks to prove them all");
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? " (" : ", ") + note;
    return text.empty() ? "" : text + ")";
}

}  // namespace

std::string HoldsObjectText(const EmbeddedObject& object) {
    std::vector<std::string> parts;
    if (!object.detail.empty()) parts.push_back(object.detail);
    // A second format of the whole file has no size of its own to tell, so its size is left out
    // even when set.
    if (object.size && !object.also) parts.push_back(SizeText(*object.size));
    std::string text = object.also ? AlsoText(object) : object.format + " at " + Hex(object.offset);
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : " (") + parts[i];
    return parts.empty() ? text : text + ")";
}

// As many objects as fit before "and N more" and the coverage note.
std::string HoldsLine(TextPolicy texts, const HeldObjects& holds) {
    if (holds.objects.empty()) return "";
    std::string coverage = Coverage(holds);
    size_t room = ListRoom(texts, LineKind::Holds, coverage.size());
    size_t listed = ListLimit(texts, holds.objects.size());
    std::string line;
    size_t shown = 0;
    for (; shown < holds.objects.size() && shown < listed; ++shown) {
        std::string next = (shown ? ", " : "") + HoldsObjectText(holds.objects[shown]);
        size_t left = holds.objects.size() - shown - 1;
        std::string more = left ? ", and " + std::to_string(left) + " more" : "";
        // The first object is put in whatever its length, so the line is never just a count. Each
        // later one must fit together with the "and N more" that would follow it: of 3 objects,
        // the second needs room for ", and 1 more" too, which is what gets printed if the third
        // does not fit.
        if (shown > 0 && line.size() + next.size() + more.size() > room) break;
        line += next;
    }
    if (shown < holds.objects.size())
        line += ", and " + std::to_string(holds.objects.size() - shown) + " more";
    return line + coverage;
}

}  // namespace qvrc
