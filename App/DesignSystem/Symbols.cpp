/*
 * Turns named SVG resources into single-colour pixmaps. A request goes from the cache lookup to
 * rendering, then to a per-pixel tint, and the result is put in the cache. icon() builds on
 * pixmap(), and names() lists the same resource folder that resourcePath() points into.
 */
#include "DesignSystem/Symbols.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtDebug>

#include <cmath>

namespace pelx::Symbols {

namespace {

// A string_view need not end in a null character, so its length is passed along here and in the
// warnings.
QString resourcePath(std::string_view name) {
    return QStringLiteral(":/symbols/") + QString::fromUtf8(name.data(), qsizetype(name.size())) + ".svg";
}

} // namespace

bool has(std::string_view name) { return QFile::exists(resourcePath(name)); }

QStringList names() {
    QStringList found;
    for (const QString& file :
         QDir(QStringLiteral(":/symbols")).entryList({"*.svg"}, QDir::Files, QDir::Name))
        found << file.chopped(4);
    return found;
}

QPixmap pixmap(std::string_view name, const QColor& color, int side, qreal devicePixelRatio) {
    // Size in device pixels, at least 1: side 16 at ratio 1.5 gives 24.
    const int pixels = std::max(1, int(std::lround(side * devicePixelRatio)));
    const QString key = QStringLiteral("pelx-symbol:%1:%2:%3")
                            .arg(QString::fromUtf8(name.data(), qsizetype(name.size())))
                            .arg(color.rgba(), 0, 16)
                            .arg(pixels);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    if (!has(name)) {
        qWarning("No drawing for the symbol %.*s", int(name.size()), name.data());
        return {};
    }
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) {
        qWarning("The drawing of the symbol %.*s is not valid SVG", int(name.size()), name.data());
        return {};
    }
    // Not premultiplied, so the tint loop can write full colour and alpha independently.
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the pixels are rewritten.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF drawn = renderer.defaultSize();
        drawn.scale(pixels, pixels, Qt::KeepAspectRatio);
        renderer.render(&painter,
                        QRectF(QPointF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2), drawn));
    }
    // Tint: drawings are black ink with white details; black becomes the colour and white a
    // hole, so a check mark inside a filled square shows what is behind it.
    const QRgb tint = color.rgb();
    for (int y = 0; y < pixels; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels; ++x) {
            // Opaque black gives 255 and opaque white 0; black at alpha 128 gives 128, which keeps
            // edges smooth. The colour's own alpha then scales the result.
            const int ink = qAlpha(line[x]) * (255 - qGray(line[x])) / 255;
            line[x] = qRgba(qRed(tint), qGreen(tint), qBlue(tint), ink * color.alpha() / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(std::string_view name, const QColor& color, int side) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) result.addPixmap(pixmap(name, color, side, ratio));
    return result;
}

} // namespace pelx::Symbols
