#include "DesignSystem/Components/FileIcon.h"

#include <QFile>
#include <QMimeDatabase>
#include <QPainter>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/ComponentAccessibility.h"
#include "DesignSystem/Symbols.h"

namespace pelx {

FileIcon::FileIcon(const std::string& path, int size, QWidget* parent) : QWidget(parent) {
    installComponentAccessibility();
    setFixedSize(size, size);
    setPath(path);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void FileIcon::setPath(const std::string& path) {
    look_ = lookFor(path);
    update();
}

FileIcon::Look FileIcon::lookFor(const std::string& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(path)),
                                                           QMimeDatabase::MatchExtension);
    Look look;
    look.fallback = type.inherits(QStringLiteral("inode/directory")) ? "folder.fill" : "doc";
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
            look.icon = QIcon::fromTheme(name);
            break;
        }
    }
    return look;
}

void FileIcon::paint(QPainter& painter, const QRect& square, const Look& look, qreal devicePixelRatio) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (look.icon) {
        look.icon->paint(&painter, square);
        return;
    }
    painter.drawPixmap(square.topLeft(), Symbols::pixmap(look.fallback, tokenColor(Token::textSecondary),
                                                         square.width(), devicePixelRatio));
}

void FileIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), look_, devicePixelRatioF());
}

} // namespace pelx
