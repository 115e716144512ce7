#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelx {

/// The top-level facts of a Snap's meta/snap.yaml that the application list uses. A plain value.
/// The file is outside input and is not handed to a YAML library: only top-level keys with a
/// one-line scalar value are read (plain or quoted); anything else is passed over.
struct SnapYaml {
    std::optional<std::string> name;
    std::optional<std::string> title;
    std::optional<std::string> version;
    std::optional<std::string> type; ///< "app" when absent in the file; "base", "os", "snapd"...

    /// The facts in `text`; fields that are missing, not UTF-8 or not one-line scalars stay absent.
    /// Pure; any thread.
    [[nodiscard]] static SnapYaml parse(std::string_view text);

    /// The facts in the file at `path` (regular, at most a few MiB); nothing when it cannot be
    /// read. Any thread.
    [[nodiscard]] static std::optional<SnapYaml> read(const std::string& path);

    /// True for a Snap a user runs (not a base, the core, snapd or a kernel or gadget).
    [[nodiscard]] bool isApplication() const { return !type || *type == "app"; }
};

} // namespace pelx
