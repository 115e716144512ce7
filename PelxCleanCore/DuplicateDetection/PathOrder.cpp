#include "DuplicateDetection/PathOrder.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "StorageAccounting/Utf8.h"

namespace pelx {

std::string pathOrderKey(std::string_view path) {
    if (std::ranges::all_of(path, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(path);
    if (!isValidUtf8(path)) return std::string(path);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(path);
    const icu::UnicodeString composed =
        nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(path.data(), path.size())), status);
    if (U_FAILURE(status)) return std::string(path);
    std::string key;
    composed.toUTF8String(key);
    return key;
}

bool pathPrecedes(std::string_view a, std::string_view b) {
    const std::string keyA = pathOrderKey(a);
    const std::string keyB = pathOrderKey(b);
    if (keyA != keyB) return keyA < keyB;
    return a < b;
}

} // namespace pelx
