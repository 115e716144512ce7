#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>
#include <string>

namespace pelx {

/// The icon of the item at `path`, filling a `size` × `size` square with smooth scaling. The
/// icon comes from the item's MIME type through the desktop's icon theme; without a theme icon
/// it is the project's own folder or document symbol in `textSecondary`. Looks and their drawn
/// pixmaps are shared by kind through `FileIconCache`. Hidden from assistive technology. Main
/// thread.
class FileIcon : public QWidget {
    Q_OBJECT
public:
    /// What is drawn for a path: the theme icon when there is one, else the fallback symbol.
    struct Look {
        QString kind; ///< what the look is shared under: a MIME type name, or a folder's
        std::optional<QIcon> icon;
        const char* fallback = "doc"; ///< "folder.fill" for a folder, else "doc"
    };

    FileIcon(const std::string& path, int size, QWidget* parent = nullptr);

    void setPath(const std::string& path);
    [[nodiscard]] const Look& look() const { return look_; }

    /// The look of `path`, by name and folder status only (`folder` when the caller knows it is a
    /// plain folder): sniffing the content would be file I/O on the main thread for every row.
    [[nodiscard]] static Look lookFor(const std::string& path, bool folder = false);
    /// Paints `look` into `square`, from the pixmap drawn once for its kind and size.
    static void paint(QPainter& painter, const QRect& square, const Look& look, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace pelx
