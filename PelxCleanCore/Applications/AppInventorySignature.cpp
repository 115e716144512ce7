/*
 * Reads an application's code signature and reduces it to a SignatureInfo: a regular file is read
 * directly, a bundle through its executable together with its bound files. When neither gives a
 * signature, the default SignatureInfo is returned.
 */
#include <sys/stat.h>

#include "Applications/AppInventory.h"
#include "Platform/Bundles/BundleInfo.h"
#include "Platform/Bundles/CodeSignature.h"

namespace pelx::AppInventory {

SignatureInfo signature(const std::string& path) {
    std::optional<CodeSignature> code;
    struct stat st {};
    // lstat does not follow links, so a link to a file is not read directly but tried as a bundle.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        code = CodeSignature::read(path, {});
    } else if (const auto bundle = BundleInfo::read(path)) {
        if (const auto executable = bundle->executable())
            code = CodeSignature::read(*executable, bundle->boundFiles());
    }
    if (!code) return SignatureInfo{};
    SignatureInfo info;
    info.teamID = code->teamID;
    info.authority = code->certificateCount > 0 ? code->leafCommonName : std::nullopt;
    info.valid = code->valid;
    info.kind = SignatureInfo::classify(true, code->certificateCount > 0, info.authority);
    return info;
}

} // namespace pelx::AppInventory
