#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pelx {

/// What the embedded code signature of one Mach-O executable says. A plain value.
struct CodeSignature {
    /// The files a bundle's signature may bind besides the executable itself. An empty path
    /// stands for "no such file": a signature that names it then does not check out.
    struct BoundFiles {
        std::string infoPlist;     ///< the bundle's Info.plist
        std::string codeResources; ///< the bundle's _CodeSignature/CodeResources
    };

    std::string identifier;            ///< the CodeDirectory's identifier
    std::optional<std::string> teamID; ///< the CodeDirectory's team identifier, when it has one
    int certificateCount = 0;          ///< certificates carried by the CMS signature; 0 = ad hoc
    /// Common name of the leaf: the first signer's certificate; nothing when that certificate
    /// is not among those carried or has no common name.
    std::optional<std::string> leafCommonName;
    /// Every CodeDirectory is well-formed, the special-slot hashes it sets match the Info.plist,
    /// requirements, resources and entitlements it binds, and the CMS signature verifies over
    /// the primary CodeDirectory with the certificate it carries (an unsigned CMS is accepted
    /// only for a CodeDirectory flagged ad hoc). No trust root is consulted, and the code pages
    /// are not hashed.
    bool valid = false;

    /// Reads the signature embedded in the executable at `executable` (see
    /// `MachOFile::embeddedSignature`). Nothing when there is none or when the SuperBlob, a
    /// CodeDirectory or a non-empty CMS blob is malformed: every offset and count is checked
    /// against the blob before use. Callable from any thread.
    [[nodiscard]] static std::optional<CodeSignature> read(const std::string& executable,
                                                           const BoundFiles& bound);

    /// As `read`, over the signature bytes themselves.
    [[nodiscard]] static std::optional<CodeSignature> parse(std::span<const uint8_t> superBlob,
                                                            const BoundFiles& bound);

    friend bool operator==(const CodeSignature&, const CodeSignature&) = default;
};

} // namespace pelx
