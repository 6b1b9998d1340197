// iCalendar (RFC 5545; its forerunner vCalendar 1.0) and vCard (RFC 6350,
// 2426): content lines "NAME;PARAM=V:value", folded lines going on after a
// blank, components between BEGIN and END. Every line of the sample must
// be one; the first is the object's BEGIN.
#include <cctype>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "formats/documents/text_lines.h"

namespace qvrc {
namespace {

constexpr size_t VALUE_LIMIT = 60;
constexpr size_t MAX_DEPTH = 16;             // components nest a few levels deep
constexpr size_t CONTENT_LINE_LIMIT = 4096;  // of an unfolded line, what is kept

struct ContentLine {
    std::string name, value;  // the name in upper case
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "DTSTART;TZID=UTC:2020..." into its name and value; false when the line
// is none.
bool Parse(const std::string& line, ContentLine& content) {
    size_t end = 0;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-'))
        ++end;
    if (end == 0 || end >= line.size() || (line[end] != ':' && line[end] != ';')) return false;
    size_t colon = line.find(':', end);
    if (colon == std::string::npos) return false;
    content.name = Upper(line.substr(0, end));
    content.value = line.substr(colon + 1);
    while (!content.value.empty() && content.value.back() == '\r') content.value.pop_back();
    return true;
}

struct CalendarObject {
    std::string version, producer;
    size_t objects = 0;                 // the outer objects: calendars or cards
    std::vector<std::string> children;  // the components directly inside, in order
    bool closed = false;                // the last line ends the last object
};

// The content lines, each folded line joined to the one it goes on.
bool Unfolded(const TextSample& sample, std::vector<std::string>& lines) {
    for (std::string raw : SampleLines(sample)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (TrimmedLine(raw).empty()) continue;
        if (raw[0] != ' ' && raw[0] != '\t') {
            lines.push_back(raw);
        } else if (lines.empty()) {
            return false;
        } else if (lines.back().size() < CONTENT_LINE_LIMIT) {
            lines.back() += raw.substr(1);
        }
    }
    return true;
}

// Whether the sample's first line that is not blank may begin "BEGIN", in
// any case (a folded line may go on on the next): a text whose first line
// cannot is no calendar and no card, told without its lines copied one by
// one. A last line that the sample's end may cut is left to the reading.
bool MayBegin(const TextSample& sample) {
    const std::string& text = sample.text;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return true;
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!TrimmedLine(line).empty()) {
            std::string start = Upper(line.substr(0, 5));
            return start == std::string("BEGIN").substr(0, start.size());
        }
        at = end + 1;
    }
    return true;
}

bool Read(const TextSample& sample, const std::string& outer, CalendarObject& object) {
    std::vector<std::string> lines, open;
    if (!MayBegin(sample) || !Unfolded(sample, lines)) return false;
    for (const std::string& raw : lines) {
        ContentLine line;
        if (!Parse(raw, line)) return false;
        std::string value = Upper(TrimmedLine(line.value));
        if (open.empty() && (line.name != "BEGIN" || value != outer)) return false;
        object.closed = false;
        if (line.name == "BEGIN") {
            if (open.size() >= MAX_DEPTH) return false;
            if (open.size() == 1) object.children.push_back(value);
            object.objects += open.empty();
            open.push_back(value);
        } else if (line.name == "END") {
            if (open.empty() || open.back() != value) return false;
            open.pop_back();
            object.closed = open.empty();
        } else if (open.size() == 1 && object.objects == 1) {
            if (line.name == "VERSION" && object.version.empty()) object.version = line.value;
            if (line.name == "PRODID" && object.producer.empty()) object.producer = line.value;
        }
    }
    return object.objects > 0;
}

size_t CountOf(const CalendarObject& object, const std::string& component) {
    size_t count = 0;
    for (const std::string& child : object.children) count += child == component;
    return count;
}

std::string Version(TextPolicy texts, const CalendarObject& object) {
    return object.version.empty() ? "" : ", version " + Printable(texts, object.version, 8);
}

void CheckClosed(const TextSample& sample, const CalendarObject& object, const char* outer,
                 Report& report) {
    if (sample.complete && !object.closed)
        report.Problem(std::string("ends before the END:") + outer + " of its last object" +
                       " (truncated?)");
}

}  // namespace

std::string CalendarTextName(const TextSample& sample, Report& report, TextName&) {
    CalendarObject calendar;
    if (!Read(sample, "VCALENDAR", calendar)) return "";
    bool old = TrimmedLine(calendar.version) == "1.0";
    std::string name = old ? "vCalendar data" : "iCalendar data";
    name += Version(report.texts, calendar);
    if (sample.complete) {
        name += ", " + Plural(CountOf(calendar, "VEVENT"), "event");
        if (size_t todos = CountOf(calendar, "VTODO")) name += ", " + Plural(todos, "to-do");
        if (calendar.objects > 1) name += ", in " + Plural(calendar.objects, "calendar");
    }
    CheckClosed(sample, calendar, "VCALENDAR", report);
    if (!calendar.producer.empty())
        report.Add(LineKind::Generator,
                   Quoted(FileText(report.texts, calendar.producer, sample.coding, VALUE_LIMIT)));
    return name;
}

std::string VcardTextName(const TextSample& sample, Report& report, TextName&) {
    CalendarObject cards;
    if (!Read(sample, "VCARD", cards)) return "";
    std::string name = "vCard data" + Version(report.texts, cards);
    if (sample.complete) name += ", " + Plural(cards.objects, "card");
    CheckClosed(sample, cards, "VCARD", report);
    return name;
}

}  // namespace qvrc
