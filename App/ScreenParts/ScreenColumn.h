#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace pelx {

/// The scrolling body of the card screens: a column of parts 16 points apart with a 24-point
/// margin, at most 1100 points wide and centred, scroll bar shown as needed. Main thread.
class ScreenColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScreenColumn(QWidget* parent = nullptr);
    /// The column's layout, where the screen adds its parts.
    [[nodiscard]] QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace pelx
