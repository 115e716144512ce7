#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

inline constexpr std::array<SignatureInfo::Kind, 6> allSignatureKinds{
    SignatureInfo::Kind::apple, SignatureInfo::Kind::appStore,  SignatureInfo::Kind::developerID,
    SignatureInfo::Kind::adHoc, SignatureInfo::Kind::unsigned_, SignatureInfo::Kind::other,
};

/// The case name: "apple", "appStore", "developerID", "adHoc", "unsigned" or "other".
[[nodiscard]] std::string_view rawValue(SignatureInfo::Kind kind);
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] std::optional<SignatureInfo::Kind> signatureKindFromRawValue(std::string_view text);

} // namespace pelx

template <>
struct std::hash<pelx::SignatureInfo> {
    [[nodiscard]] size_t operator()(const pelx::SignatureInfo& info) const noexcept;
};
