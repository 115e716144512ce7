#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelx::test {

/// A throw-away certificate with its private key, made in memory for signing tests.
class TestCertificate {
public:
    /// A certificate whose subject carries `commonName` (none when absent), issued by `issuer`
    /// or self-signed when `issuer` is null.
    static TestCertificate make(const std::optional<std::string>& commonName,
                                const TestCertificate* issuer = nullptr);

    struct Handle;
    std::shared_ptr<Handle> handle;
};

/// How `signMachO` signs.
struct SignOptions {
    std::string identifier = "com.example.tool";
    std::optional<std::string> teamID;
    std::optional<std::string> infoPlist;                  ///< bytes bound in the Info.plist slot
    std::optional<std::string> codeResources;              ///< bytes bound in the resources slot
    const TestCertificate* signer = nullptr;               ///< null: ad hoc (no CMS content)
    std::vector<const TestCertificate*> extraCertificates; ///< carried before the signer's own
    bool carryCertificates = true;                         ///< false: the CMS carries no certificate at all
    bool signOtherBytes = false;  ///< the CMS signs something other than the CodeDirectory
    uint8_t hashType = 2;         ///< 1 SHA-1, 2 SHA-256, 3 SHA-256/20, 4 SHA-384
    bool alternateSha256 = false; ///< adds a SHA-256 CodeDirectory beside the primary one
};

/// Re-signs the thin 64-bit Mach-O file `input` (one that already has an LC_CODE_SIGNATURE,
/// as ld64.lld writes with -adhoc_codesign) the way codesign lays a signature out: SuperBlob
/// with a CodeDirectory, an empty requirements set and a CMS blob. Writes `output`; returns it.
std::string signMachO(const std::string& input, const std::string& output, const SignOptions& options);

} // namespace pelx::test
