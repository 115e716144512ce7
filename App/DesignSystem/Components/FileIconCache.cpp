/*
 * Answers two lookups that build on each other: `look` turns a path into a kind and its icon, and
 * `pixmap` turns that look into a drawn square. Each first checks the icon theme through
 * `followTheme`, then searches its own hash and fills it on a miss. Results are returned by value,
 * so callers keep theirs when the cache is emptied.
 */
#include "DesignSystem/Components/FileIconCache.h"

#include <QFile>
#include <QIcon>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"

namespace pelx {

namespace {

const QString folderKind = QStringLiteral("inode/directory");

/// The first of `names` the icon theme has, else the fallback symbol alone.
FileIcon::Look resolve(const QString& kind, const QStringList& names, const char* fallback) {
    FileIcon::Look look{.kind = kind, .icon = std::nullopt, .fallback = fallback};
    for (const QString& name : names) {
        // Names come in order of preference, the type's specific icon before its generic one.
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
            look.icon = QIcon::fromTheme(name);
            break;
        }
    }
    return look;
}

} // namespace

FileIconCache& FileIconCache::shared() {
    static auto* cache = new FileIconCache; // lives as long as the process, past the application object
    return *cache;
}

FileIcon::Look FileIconCache::look(const std::string& path, bool folder) {
    followTheme();
    // By name only: in this mode QMimeDatabase neither opens nor stats the file.
    const QMimeType type =
        folder ? QMimeType()
               : mimeTypes_.mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(path)),
                                            QMimeDatabase::MatchExtension);
    // A type that is or derives from the directory type joins the caller's flag, so both share one
    // entry.
    folder = folder || type.inherits(folderKind);
    const QString kind = folder ? folderKind : type.name();
    auto found = looks_.constFind(kind);
    if (found == looks_.cend())
        found = looks_.insert(kind, folder ? resolve(kind, {QStringLiteral("folder")}, "folder.fill")
                                           : resolve(kind, {type.iconName(), type.genericIconName()}, "doc"));
    return *found;
}

QPixmap FileIconCache::pixmap(const FileIcon::Look& look, int side, qreal devicePixelRatio) {
    followTheme();
    // With ink 0 the key of a theme icon ignores the scheme, so a light/dark switch reuses its
    // pixmap.
    const QRgb ink = look.icon ? 0 : tokenColor(Token::textSecondary).rgba();
    const PixmapKey key{look.kind, side, devicePixelRatio, ink};
    auto found = pixmaps_.constFind(key);
    if (found != pixmaps_.cend()) return *found;
    QPixmap drawn;
    if (look.icon) {
        // The pixmap is sized in device pixels but painted in logical units: side 32 at ratio 1.5
        // gives 48 by 48 pixels, drawn through a square of 32. The ratio is set before the painter
        // opens so that the painter scales.
        drawn = QPixmap(QSize(side, side) * devicePixelRatio);
        drawn.setDevicePixelRatio(devicePixelRatio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        look.icon->paint(&painter, QRect(0, 0, side, side));
    } else {
        drawn = Symbols::pixmap(look.fallback, QColor::fromRgba(ink), side, devicePixelRatio);
    }
    return *pixmaps_.insert(key, drawn);
}

void FileIconCache::followTheme() {
    const QString theme = QIcon::themeName();
    if (theme == themeName_) return;
    themeName_ = theme;
    // Both go together: pixmaps are keyed by kind, not by theme, so old ones would be served for
    // new looks.
    looks_.clear();
    pixmaps_.clear();
}

} // namespace pelx
