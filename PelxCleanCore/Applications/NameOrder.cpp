#include "Applications/NameOrder.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "StorageAccounting/Localizer.h"

namespace pelx::NameOrder {
namespace {

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

icu::UnicodeString composed(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text = unicode(s);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString result = nfc->normalize(text, status);
    return U_FAILURE(status) ? text : result;
}

} // namespace

bool textLess(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) return a < b;
    const int8_t order = composed(a).compareCodePointOrder(composed(b));
    return order != 0 ? order < 0 : a < b;
}

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b) {
    // A collator is not safe to share between threads: each thread keeps its own, remade
    // when the localiser's locale changes.
    thread_local std::string collatorLocale;
    thread_local std::unique_ptr<icu::Collator> collator;
    if (const std::string locale = Localizer::locale(); !collator || locale != collatorLocale) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::createFromName(locale.c_str()), status));
        if (U_FAILURE(status)) collator.reset();
        if (collator) collator->setStrength(icu::Collator::SECONDARY);
        collatorLocale = locale;
    }
    if (!collator) return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) < 0;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                 status) == UCOL_LESS;
}

} // namespace pelx::NameOrder
