#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Base/EnumNames.h"

namespace pelx {

/// The static code signature of an application bundle, condensed. A plain value.
struct SignatureInfo {
    /// Who stands behind the signature. Written as text by its case name.
    enum class Kind { apple, appStore, developerID, adHoc, unsigned_, other };

    Kind kind = Kind::unsigned_;
    std::optional<std::string> teamID;    ///< developer team identifier, when the signature has one
    std::optional<std::string> authority; ///< common name of the leaf certificate
    bool valid = false;                   ///< the basic validity check succeeded

    /// The kind the decision table gives, first match wins: no identifier → unsigned; no
    /// certificates → adHoc; no leaf common name → other; then the common name's fixed
    /// prefixes and suffix (exact, case-sensitive) → developerID, apple or appStore; else other.
    [[nodiscard]] static Kind classify(bool hasIdentifier, bool hasCertificates,
                                       const std::optional<std::string>& authority);

    friend bool operator==(const SignatureInfo&, const SignatureInfo&) = default;
};

/// The case names ("unsigned" without the underscore the keyword forces on the case).
inline constexpr EnumNames<SignatureInfo::Kind, 6> signatureKindNames{{
    {SignatureInfo::Kind::apple, "apple"},
    {SignatureInfo::Kind::appStore, "appStore"},
    {SignatureInfo::Kind::developerID, "developerID"},
    {SignatureInfo::Kind::adHoc, "adHoc"},
    {SignatureInfo::Kind::unsigned_, "unsigned"},
    {SignatureInfo::Kind::other, "other"},
}};

inline constexpr std::array<SignatureInfo::Kind, 6> allSignatureKinds = signatureKindNames.values();

[[nodiscard]] constexpr std::string_view rawValue(SignatureInfo::Kind kind) {
    return signatureKindNames.name(kind);
}
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<SignatureInfo::Kind> signatureKindFromRawValue(std::string_view text) {
    return signatureKindNames.value(text);
}

} // namespace pelx

template <>
struct std::hash<pelx::SignatureInfo> {
    [[nodiscard]] size_t operator()(const pelx::SignatureInfo& info) const noexcept;
};
