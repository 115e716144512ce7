#pragma once

#include <map>
#include <optional>
#include <string>

#include "Platform/Bundles/CodeSignature.h"

namespace pelx {

/// An application bundle on disk: a folder with Contents/Info.plist (or, in a shallow
/// bundle, Info.plist at its top), and the top-level keys of that property list.
struct BundleInfo {
    std::string path;      ///< the bundle folder, as given
    std::string infoPlist; ///< path of its Info.plist
    bool shallow = false;  ///< Info.plist, executable and _CodeSignature lie at the top
    /// Top-level keys of the information dictionary: the text of a string value, nothing for a
    /// value of any other type.
    std::map<std::string, std::optional<std::string>> info;

    /// The bundle at `path`, with its Info.plist read (XML or binary, at most a few MiB).
    /// Nothing when `path` is no folder, has no Info.plist that is a regular file, or that
    /// file is no property list with a dictionary at its top. Callable from any thread.
    [[nodiscard]] static std::optional<BundleInfo> read(const std::string& path);

    /// The text under `key` when present and a string, else nothing.
    [[nodiscard]] std::optional<std::string> string(const std::string& key) const;

    /// Path of the main executable named by CFBundleExecutable; nothing when the key is
    /// missing, not a string, or not a single plain file name (so the bundle's own data can
    /// never point the reader at a file outside the bundle).
    [[nodiscard]] std::optional<std::string> executable() const;

    /// The files a signature of this bundle binds.
    [[nodiscard]] CodeSignature::BoundFiles boundFiles() const;
};

} // namespace pelx
