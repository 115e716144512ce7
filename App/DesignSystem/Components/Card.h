#pragma once

#include <QWidget>

namespace pelx {

/// A container: `content` padded by `padding` points on every edge, stretched to the full
/// width, on a rounded rectangle (radius 14) filled with `surface` and outlined inside its edge
/// with `hairline`, 1 point. The card takes ownership of `content`. Main thread.
class Card : public QWidget {
    Q_OBJECT
public:
    Card(QWidget* content, qreal padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pelx
