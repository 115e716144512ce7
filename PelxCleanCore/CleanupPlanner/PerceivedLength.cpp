#include "CleanupPlanner/PerceivedLength.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace pelx {

namespace {

bool isPlainAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    return true;
}

// Creating a break iterator loads rule data, so each thread keeps its own.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace

size_t perceivedLength(std::string_view text) {
    // Plain ASCII has one character per byte; "\r\n" is the one ASCII cluster of two.
    if (isPlainAscii(text)) return text.size();
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (!iterator || U_FAILURE(status)) {
        utext_close(utext);
        return text.size();
    }
    iterator->setText(utext, status);
    size_t count = 0;
    if (U_SUCCESS(status))
        for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) ++count;
    else
        count = text.size();
    // Detach the iterator before the text it points into goes away.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    return count;
}

} // namespace pelx
