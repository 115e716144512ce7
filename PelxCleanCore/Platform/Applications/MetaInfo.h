#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelx {

/// What an application's metainfo file (AppStream XML, "<id>.metainfo.xml" or the older
/// "<id>.appdata.xml") says about its name and version. A plain value.
///
/// The file is outside input. It is scanned, not handed to an XML library: entity declarations
/// are never expanded (a text that refers to any entity but the five predefined ones, or to a
/// character, is dropped), and malformed markup ends the scan with what was read before it.
struct MetaInfo {
    std::optional<std::string> name;    ///< the component's untranslated `<name>`
    std::optional<std::string> version; ///< `version` of the first `<release>` (newest first)

    /// The facts in `xml`; fields the text does not give cleanly stay absent. Pure; any thread.
    [[nodiscard]] static MetaInfo parse(std::string_view xml);

    /// The facts in the file at `path` (regular, final link not followed, at most a few MiB);
    /// nothing when it cannot be read. Any thread.
    [[nodiscard]] static std::optional<MetaInfo> read(const std::string& path);
};

} // namespace pelx
