#include "core/identify.h"

#include "core/recognisers.h"
#include "fields/text.h"
#include "fields/text_encoding.h"

namespace qvrc {
namespace {

bool TryRecognisers(Strength strength, Reader& file, Report& report) {
    for (size_t i = 0; i < RECOGNISER_COUNT; ++i)
        if (RECOGNISERS[i].strength == strength && RECOGNISERS[i].recognise(file, report))
            return true;
    return false;
}

bool TryFormatRows(Reader& file, Report& report, const RuleMatcher& rows) {
    RuleMatch match;
    if (!rows.First(file, match)) return false;
    std::string version = match.version.empty() ? "" : ", version " + match.version;
    report.Add(LineKind::Format, Utf8Text(report.texts, match.rule->name) + version);
    return true;
}

}  // namespace

void Identify(Reader& file, Report& report, const RuleMatcher& rows) {
    if (file.Size() == 0) {  // a file like any other: a folder of them does not fail
        report.Add(LineKind::Format, "empty file");
        return;
    }
    if (TryRecognisers(Strength::Magic, file, report) || TryFormatRows(file, report, rows) ||
        TryRecognisers(Strength::Guess, file, report))
        return;
    report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
}

}  // namespace qvrc
