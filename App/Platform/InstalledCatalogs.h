#pragma once

#include <QString>

#include <optional>
#include <string>

namespace pelx {

/// Where an installed program reads its texts: the catalog folder the installation put beside
/// it (<prefix>/share/locale for a program in <prefix>/bin), so a program run from the build
/// tree keeps the build's catalogs and an installed one never depends on the build tree.
/// Main thread.
namespace InstalledCatalogs {

/// The installed catalog folder for a program in `programFolder`: present only when it holds
/// the program's English catalog.
[[nodiscard]] std::optional<std::string> folderBeside(const QString& programFolder);

/// Points the texts at the catalogs installed beside the running program, when there are any.
/// Call once the application object exists and before any text is looked up.
void useWhenInstalled();

} // namespace InstalledCatalogs

} // namespace pelx
