/*
 * Counts the WholeTexts objects alive on each thread; while there are some, both limits give way
 * to the fixed whole-text bounds.
 */
#include "fields/text_policy.h"

namespace qvrc {
namespace {

thread_local int wholeTexts = 0;  // WholeTexts alive on this thread

}  // namespace

WholeTexts::WholeTexts() { ++wholeTexts; }
WholeTexts::~WholeTexts() { --wholeTexts; }
bool WholeTextsWanted() { return wholeTexts > 0; }
size_t TextLimit(size_t limit) { return WholeTextsWanted() ? WHOLE_TEXT_LIMIT : limit; }
size_t ListLimit(size_t shown) { return WholeTextsWanted() ? WHOLE_LIST_LIMIT : shown; }

}  // namespace qvrc
