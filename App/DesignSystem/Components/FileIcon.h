#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>
#include <string>

namespace pelx {

/// The icon of the item at `path`, filling a `size` × `size` square with smooth scaling. The
/// icon comes from the item's MIME type through the desktop's icon theme; without a theme icon
/// it is the project's own folder or document symbol in `textSecondary`. Hidden from assistive
/// technology. Main thread.
class FileIcon : public QWidget {
    Q_OBJECT
public:
    /// What is drawn for a path: the theme icon when there is one, else the fallback symbol.
    struct Look {
        std::optional<QIcon> icon;
        const char* fallback = "doc"; ///< "folder.fill" for a folder, else "doc"
    };

    FileIcon(const std::string& path, int size, QWidget* parent = nullptr);

    void setPath(const std::string& path);
    [[nodiscard]] const Look& look() const { return look_; }

    /// The look of `path`, by name and folder status only: sniffing the content would be file
    /// I/O on the main thread for every row.
    [[nodiscard]] static Look lookFor(const std::string& path);
    /// Paints `look` into `square`.
    static void paint(QPainter& painter, const QRect& square, const Look& look, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace pelx
