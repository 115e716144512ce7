#pragma once

#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Shell/QuickLookItem.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace pelx {

class ThumbnailService;
class TextLine;

/// The preview window ("quickLook"): a top-level window of its own, without a parent, so no
/// window-modal sheet of the main window blocks it. It steps through the paths it was given, in
/// their order, with the arrow keys or the buttons "quickLook.previous" and "quickLook.next",
/// and shows each as a picture (thumbnail service), as text (the first 256 KiB of a text file)
/// or, for anything else, as its icon, name, kind, size and dates. Everything about a file is
/// read off the main thread; a path that is gone still shows its name. Escape closes it.
/// Main thread.
class QuickLookPanel : public QWidget {
    Q_OBJECT
public:
    /// How the current item is shown; absent while it is being read.
    enum class Look { image, text, other, nothing };

    explicit QuickLookPanel(ThumbnailService& thumbnails);
    ~QuickLookPanel() override;

    /// The window of the process, made on first use and kept until the application quits.
    [[nodiscard]] static QuickLookPanel& shared();

    /// Replaces the list with `paths` (not checked to exist), shows the first and brings the
    /// window to the front; an empty list shows that there is nothing to preview.
    void showPaths(const std::vector<std::string>& paths);
    /// Moves `delta` items along the list, staying within it.
    void step(int delta);

    [[nodiscard]] const std::vector<std::string>& paths() const { return paths_; }
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] std::optional<Look> look() const { return look_; }

    /// Pixels of the longer side of a previewed picture.
    static constexpr int pictureSide = 1600;

signals:
    /// The current item has been read and is on screen (`look()` says how).
    void itemShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void present(quint64 generation);
    void showOther(const std::string& path, const QuickLookItem& item);

    ThumbnailService& thumbnails_;
    std::vector<std::string> paths_;
    int index_ = 0;
    std::optional<Look> look_;
    quint64 generation_ = 0; // answers for an item no longer current are dropped
    std::optional<QImage> picture_;
    std::optional<QuickLookItem> item_;

    QToolButton* previous_;
    QToolButton* next_;
    TextLine* counter_;
    TextLine* name_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QWidget* nothing_;
    QWidget* picturePage_;
    QWidget* textPage_;
    QPlainTextEdit* text_;
    QLabel* textCut_;
    QWidget* otherPage_ = nullptr;
    QThreadPool pool_; // last: destroyed, and so waited for, first
};

} // namespace pelx
