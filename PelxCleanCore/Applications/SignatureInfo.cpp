/*
 * Sorts a code signature into a kind from two flags and the leaf certificate's common name, and
 * hashes a whole `SignatureInfo` over the same four fields its defaulted equality compares, so
 * that equal values hash alike.
 */
#include "Applications/SignatureInfo.h"

namespace pelx {

SignatureInfo::Kind SignatureInfo::classify(bool hasIdentifier, bool hasCertificates,
                                            const std::optional<std::string>& authority) {
    if (!hasIdentifier) return Kind::unsigned_;
    if (!hasCertificates) return Kind::adHoc;
    if (!authority) return Kind::other;
    const std::string_view name = *authority;
    if (name.starts_with("Developer ID Application")) return Kind::developerID;
    if (name.ends_with("Software Signing")) return Kind::apple;
    if (name.starts_with("Apple Mac OS Application Signing") || name.starts_with("Apple Distribution") ||
        name.starts_with("3rd Party Mac Developer"))
        return Kind::appStore;
    return Kind::other;
}

} // namespace pelx

size_t std::hash<pelx::SignatureInfo>::operator()(const pelx::SignatureInfo& info) const noexcept {
    size_t h = std::hash<std::string_view>()(pelx::rawValue(info.kind));
    const auto mix = [&h](size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // The order of the mixes counts: each one folds in the hash so far, so a team and an authority
    // are not interchangeable.
    mix(info.teamID ? std::hash<std::string>()(*info.teamID) : 0x51);
    mix(info.authority ? std::hash<std::string>()(*info.authority) : 0x52);
    mix(info.valid ? 1 : 2);
    return h;
}
