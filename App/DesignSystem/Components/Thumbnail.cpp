#include "DesignSystem/Components/Thumbnail.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "Platform/ThumbnailService.h"

namespace pelx {

Thumbnail::Thumbnail(const std::string& path, int side, ThumbnailService& service, QWidget* parent)
    : QWidget(parent), path_(path), side_(side), service_(service), look_(FileIcon::lookFor(path)) {
    installComponentAccessibility();
    setFixedSize(side, side);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void Thumbnail::setPath(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    look_ = FileIcon::lookFor(path);
    if (isVisible()) load();
    update();
}

void Thumbnail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

void Thumbnail::load() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 2.0;
    const quint64 generation = ++generation_;
    service_.request(path_, int(std::lround(side_ * scale)), this, [this, generation](QImage image) {
        if (generation != generation_) return;
        image_ = std::move(image);
        update();
        emit loaded();
    });
}

void Thumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(rect(), tokenColor(Token::canvas));
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        painter.drawImage(
            QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image_);
        return;
    }
    const int icon = iconSide(side_);
    FileIcon::paint(painter, QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon), look_,
                    devicePixelRatioF());
}

} // namespace pelx
