/*
 * Settles a file's format by trying ever weaker evidence and stopping at the first step that
 * succeeds. The Contents returned steers HoldsSearch: for Own it tries to prove the file's own
 * object and pass over it, for Listed it searches from the first byte.
 */
#include "core/identify.h"

#include "core/recognisers.h"
#include "fields/text.h"
#include "fields/text_encoding.h"

namespace qvrc {
namespace {

// Table order decides between recognisers of equal strength: the first to accept the file wins.
const Recogniser* TryRecognisers(Strength strength, Reader& file, Report& report) {
    for (size_t i = 0; i < RECOGNISER_COUNT; ++i)
        if (RECOGNISERS[i].strength == strength && RECOGNISERS[i].recognise(file, report))
            return &RECOGNISERS[i];
    return nullptr;
}

bool TryFormatRows(Reader& file, Report& report, const RuleMatcher& rows) {
    RuleMatch match;
    if (!rows.First(file, match)) return false;
    // An empty version drops the whole suffix, so no line ends in a bare ", version ".
    std::string version = match.version.empty() ? "" : ", version " + match.version;
    report.Add(LineKind::Format, Utf8Text(report.texts, match.rule->name) + version);
    return true;
}

}  // namespace

Contents Identify(Reader& file, Report& report, const RuleMatcher& rows) {
    if (file.Size() == 0) {  // a file like any other: a folder of them does not fail
        report.Add(LineKind::Format, "empty file");
        return Contents::Own;
    }
    if (const Recogniser* named = TryRecognisers(Strength::Magic, file, report))
        return named->contents;
    if (TryFormatRows(file, report, rows)) return Contents::Own;
    if (const Recogniser* named = TryRecognisers(Strength::Guess, file, report))
        return named->contents;
    report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
    return Contents::Listed;
}

}  // namespace qvrc
