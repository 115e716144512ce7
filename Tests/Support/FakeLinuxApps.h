#pragma once

#include <string>

#include "Applications/ApplicationSources.h"
#include "Support/TempDir.h"

namespace pelx::test {

/// A fake machine's application roots inside a temporary folder: a home (home/), the system's
/// desktop entries, a system Flatpak installation, the declared ones, snapd's mount folders
/// (snap/ and var/lib/snapd/snap/) and its images. Nothing of the real
/// machine is read through `sources()`.
class FakeLinuxApps {
public:
    /// Roots under `dir`; nothing is created until something is added.
    explicit FakeLinuxApps(const TempDir& dir);

    [[nodiscard]] std::string home() const { return root_ + "/home"; }
    [[nodiscard]] std::string systemFlatpak() const { return root_ + "/var/lib/flatpak"; }
    [[nodiscard]] std::string userFlatpak() const { return home() + "/.local/share/flatpak"; }
    [[nodiscard]] std::string snapRoot() const { return root_ + "/snap"; }
    [[nodiscard]] std::string root() const { return root_; }
    [[nodiscard]] ApplicationSources sources() const;

    /// A desktop entry file under the system's or the home's applications folder.
    std::string systemEntry(const std::string& id, const std::string& body) const;
    std::string userEntry(const std::string& id, const std::string& body) const;

    /// A deployed Flatpak in `installation`, installed from `origin`, with a metainfo file when
    /// `metainfo` is not empty and a desktop entry named `name` when that is not empty.
    std::string flatpak(const std::string& installation, const std::string& id, const std::string& origin,
                        const std::string& metainfo, const std::string& name = {}) const;
    /// A remote in the installation's repository configuration.
    void remote(const std::string& installation, const std::string& name, const std::string& url, bool verify,
                const std::string& title = {}) const;

    /// A mounted Snap at `revision` with that snap.yaml and an image of `imageBytes` bytes.
    std::string snap(const std::string& name, const std::string& revision, const std::string& yaml,
                     size_t imageBytes = 0) const;

    /// An AppImage (type 2 magic) in `folder`, by default the home's Applications folder.
    std::string appImage(const std::string& fileName, const std::string& folder = {}) const;

    /// Writes a file under the root, creating its folders.
    std::string write(const std::string& relative, const std::string& contents) const;

private:
    std::string root_;
};

} // namespace pelx::test
