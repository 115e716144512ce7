#pragma once

#include <QImage>
#include <QWidget>

#include <string>

#include "DesignSystem/Components/FileIcon.h"

namespace pelx {

class ThumbnailService;

/// A `side` × `side` square over a `canvas` rounded rectangle (radius 6, clipped): the file's
/// thumbnail scaled to fit, or, until one arrives or when none can be made, its file icon at
/// min(side, 64). The thumbnail is asked for when the view is shown and again whenever the path
/// changes, at the side times the screen's scale (2 without a screen); the previous picture
/// stays until the new answer. Hidden from assistive technology. Main thread.
class Thumbnail : public QWidget {
    Q_OBJECT
public:
    Thumbnail(const std::string& path, int side, ThumbnailService& service, QWidget* parent = nullptr);

    void setPath(const std::string& path);
    [[nodiscard]] const QImage& image() const { return image_; }

    /// The side of the stand-in icon.
    [[nodiscard]] static int iconSide(int side) { return std::min(side, 64); }

signals:
    /// A request ended; `image()` holds its answer (null when none could be made).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    std::string path_;
    int side_;
    ThumbnailService& service_;
    QImage image_;
    FileIcon::Look look_;
    quint64 generation_ = 0; // answers of older requests are ignored
};

} // namespace pelx
