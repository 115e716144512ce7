#include "Shell/Settings/ElidedPathLabel.h"

namespace pelx {

ElidedPathLabel::ElidedPathLabel(const QString& path, QWidget* parent) : QLabel(path, parent), path_(path) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setToolTip(path);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize ElidedPathLabel::minimumSizeHint() const {
    // Narrow enough for any form; the text elides to fit.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height()};
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width()));
}

} // namespace pelx
