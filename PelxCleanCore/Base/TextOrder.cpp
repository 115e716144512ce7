/*
 * Orders texts by their composed form: textLess compares pure ASCII input directly and sends
 * everything else through composedText, which normalizes with ICU. If ICU reports a failure, the
 * text comes back with its bytes unchanged.
 */
#include "Base/TextOrder.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace pelx {

namespace {

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::string composedText(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const auto source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString normal = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    normal.toUTF8String(out);
    return out;
}

bool textLess(std::string_view a, std::string_view b) {
    // UTF-8 byte order is scalar-value order.
    if (isAscii(a) && isAscii(b)) return a < b;
    const std::string ca = composedText(a);
    const std::string cb = composedText(b);
    if (ca != cb) return ca < cb;
    // The composed forms are equal here, so the original bytes decide: "e" followed by U+0301 (65
    // CC 81) sorts before U+00E9 (C3 A9).
    return a < b;
}

} // namespace pelx
