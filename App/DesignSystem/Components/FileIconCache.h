#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>
#include <QRgb>
#include <QString>

#include <string>

#include "DesignSystem/Components/FileIcon.h"

namespace pelx {

/// File icons by kind rather than by path. The kind of a path is its MIME type found from the
/// name alone (no file is opened or even looked at), or a folder's when the caller knows the
/// item is a plain folder; each kind's look is resolved through the icon theme once, and each
/// look is drawn once per square side, device pixel ratio and, for the project's fallback
/// symbols, ink colour (so a light/dark switch draws fresh pixmaps while stale ones are never
/// shown). A change of the icon theme's name empties the cache. Entries are small and few (one
/// per kind in use and size drawn), so nothing is evicted.
/// Main thread only: it holds QIcon and QPixmap.
class FileIconCache {
public:
    [[nodiscard]] static FileIconCache& shared();

    /// The look of the item at `path`: a folder's when `folder`, else the look of the type its
    /// name gives.
    [[nodiscard]] FileIcon::Look look(const std::string& path, bool folder);
    /// `look` drawn as QIcon::paint draws it into a `side` × `side` square at `devicePixelRatio`.
    [[nodiscard]] QPixmap pixmap(const FileIcon::Look& look, int side, qreal devicePixelRatio);

private:
    struct PixmapKey {
        QString kind;
        int side;
        qreal ratio;
        QRgb ink; ///< the fallback symbol's colour; 0 for a theme icon
        bool operator==(const PixmapKey&) const = default;
        friend size_t qHash(const PixmapKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.kind, key.side, key.ratio, key.ink);
        }
    };

    /// Empties the cache when the icon theme is no longer the one its entries came from.
    void followTheme();

    QMimeDatabase mimeTypes_;
    QString themeName_;
    QHash<QString, FileIcon::Look> looks_; // by kind
    QHash<PixmapKey, QPixmap> pixmaps_;
};

} // namespace pelx
