/*
 * Finds the message catalogs at a fixed path relative to the program's folder and points Localizer
 * at them, leaving its setting untouched when the English catalog is not there.
 */
#include "Platform/InstalledCatalogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "StorageAccounting/Localizer.h"

namespace pelx::InstalledCatalogs {

std::optional<std::string> folderBeside(const QString& programFolder) {
    const QString folder = QDir::cleanPath(programFolder + QStringLiteral("/" PELX_INSTALLED_LOCALE_DIR));
    if (!QFileInfo(folder + QStringLiteral("/en/LC_MESSAGES/pelxclean.mo")).isFile()) return std::nullopt;
    return QFile::encodeName(folder).toStdString();
}

void useWhenInstalled() {
    if (const auto folder = folderBeside(QCoreApplication::applicationDirPath()))
        Localizer::setBundle(*folder);
}

} // namespace pelx::InstalledCatalogs
