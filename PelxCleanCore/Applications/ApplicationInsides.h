#pragma once

#include <string>
#include <vector>

#include "Applications/ApplicationSources.h"

/// Where installed applications keep their insides on Linux: what their package tool put there
/// and alone may remove. Package contents for the searches of the scanned tree, refused by the
/// safety policy. These are the `app`, `runtime`, `repo` and `exports` folders of every Flatpak
/// installation, and the Snap images: the mount points (`sources.snapMounts`) and the image
/// files' folder `sources.snapFiles`.
namespace pelx::ApplicationInsides {

/// The folders above as `sources` names them, without reading anything: those of the user and
/// the system Flatpak installations and of Snap. Any thread.
[[nodiscard]] std::vector<std::string> written(const ApplicationSources& sources);

/// `written`, then the folders of every installation `FlatpakInstallation::list` finds (the
/// declared ones included, links resolved), each once. Reads the installation declarations and
/// resolves links, which can wait on a network mount: keep it off the main thread.
[[nodiscard]] std::vector<std::string> folders(const ApplicationSources& sources);

} // namespace pelx::ApplicationInsides
