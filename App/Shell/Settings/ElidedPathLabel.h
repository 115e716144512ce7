#pragma once

#include <QLabel>

namespace pelx {

/// A selectable one-line label of a path that, when too narrow, drops characters from the
/// middle so both the start and the file name stay visible; the tooltip holds the whole text.
/// Main thread.
class ElidedPathLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedPathLabel(const QString& path, QWidget* parent = nullptr);

    [[nodiscard]] QString path() const { return path_; }
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString path_;
};

} // namespace pelx
