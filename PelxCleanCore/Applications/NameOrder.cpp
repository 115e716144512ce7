/*
 * Orders names for the user's language with an ICU collator that each thread builds on first use
 * and keeps until the locale changes. When no collator can be made, a plain case-folded comparison
 * takes its place.
 */
#include "Applications/NameOrder.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "StorageAccounting/Localizer.h"

namespace pelx::NameOrder {
namespace {

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

} // namespace

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b) {
    // A collator is not safe to share between threads: each thread keeps its own, remade
    // when the localiser's locale changes.
    thread_local std::string collatorLocale;
    thread_local std::unique_ptr<icu::Collator> collator;
    // A failed creation leaves the collator null, so the next call tries again.
    if (const std::string locale = Localizer::locale(); !collator || locale != collatorLocale) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::createFromName(locale.c_str()), status));
        if (U_FAILURE(status)) collator.reset();
        // Secondary strength ignores case but not accents: "Abc" and "abc" are equal, so neither
        // is less, while "e" and "é" differ.
        if (collator) collator->setStrength(icu::Collator::SECONDARY);
        collatorLocale = locale;
    }
    // Compares folded code units without language rules, so "é" sorts after "z".
    if (!collator) return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) < 0;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                 status) == UCOL_LESS;
}

} // namespace pelx::NameOrder
