/*
 * Splits showing an icon into two steps: `lookFor` picks what to draw when the path is set, and
 * `paint` fetches the pixmap at each draw, both through the shared `FileIconCache`.
 */
#include "DesignSystem/Components/FileIcon.h"

#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Components/FileIconCache.h"

namespace pelx {

FileIcon::FileIcon(const std::string& path, int size, QWidget* parent) : QWidget(parent) {
    installComponentAccessibility();
    setFixedSize(size, size);
    setPath(path);
    // The kept look holds no colour, so a scheme change needs only a repaint: the ink is chosen
    // when the pixmap is fetched.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void FileIcon::setPath(const std::string& path) {
    look_ = lookFor(path);
    update();
}

FileIcon::Look FileIcon::lookFor(const std::string& path, bool folder) {
    return FileIconCache::shared().look(path, folder);
}

void FileIcon::paint(QPainter& painter, const QRect& square, const Look& look, qreal devicePixelRatio) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(square.topLeft(),
                       FileIconCache::shared().pixmap(look, square.width(), devicePixelRatio));
}

void FileIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), look_, devicePixelRatioF());
}

} // namespace pelx
