#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <unordered_set>
#include <vector>

#include "DesignSystem/Components/FileMenu.h"
#include "Features/StorageMap/MapView.h"
#include "StorageAccounting/TreemapCell.h"

namespace pelx {

class AppModel;

/// The storage map: the folder in focus laid out by the core's squarified treemap and painted
/// cell by cell. Pointer input hovers, selects (click), opens folders (double click), zooms
/// (pinch, or Ctrl+wheel) and pans (drag or wheel while zoomed); the context menu acts on the
/// selected or hovered item. The widget keeps only view state (zoom and pan, hover, the search
/// needle); focus and selection are the model's. The cells are laid out again whenever the
/// tree, the focus, the pane, the view or a map setting changes, and kept between pointer
/// moves. A focus change made by opening animates from where the folder was, with the shell's
/// spring, unless animations are off. Main thread.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    MapCanvas(AppModel& model, FileActions files, QWidget* parent = nullptr);

    /// The search text; leaves whose names do not contain it are dimmed.
    void setNeedle(const QString& lowerCaseNeedle);
    /// Zoom 1, no pan, no hover.
    void resetView();
    [[nodiscard]] const MapView& view() const { return view_; }
    [[nodiscard]] const std::optional<TreemapCell>& hover() const { return hover_; }
    /// The cells as laid out for the current state.
    [[nodiscard]] const std::vector<TreemapCell>& cells();

    /// Makes `node`'s folder the focus: the node itself when it is a folder with children,
    /// else its parent; nothing when that would be above the root.
    void open(int32_t node);
    /// Sets the focus, animated unless animations are off.
    void focusAnimated(int32_t node);

    /// Whether a focus change is being animated.
    [[nodiscard]] bool isAnimating() const { return transition_.state() == QAbstractAnimation::Running; }

    /// The point at the centre of the cell showing `node`, if one does (for tests and the list).
    [[nodiscard]] std::optional<QPointF> centreOf(int32_t node);

signals:
    void hoverChanged();
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void treeChanged();
    void focusChanged();
    void layoutChanged();
    void setView(const MapView& view);
    void setHover(std::optional<TreemapCell> hover);
    void updateSelectedNodes();
    void updateAccessibility();
    /// Where the new focus's content starts its animation, from the cells before the change.
    [[nodiscard]] std::optional<QRectF> transitionStart(int32_t from, int32_t to,
                                                        const std::vector<TreemapCell>& before);
    [[nodiscard]] QSizeF pane() const { return QSizeF(size()); }

    AppModel& model_;
    FileActions files_;
    MapView view_;
    std::optional<TreemapCell> hover_;
    QString needle_;
    std::vector<TreemapCell> cells_;
    bool cellsDirty_ = true;
    std::unordered_set<int32_t> selectedNodes_;
    int32_t shownFocus_ = 0;
    bool animateNextFocus_ = false;

    // Pointer gestures.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    std::optional<QPointF> pinchStart_;
    double pinchMagnification_ = 1;

    // The focus transition: the content's rectangle moves from `transitionFrom_` to the pane.
    QVariantAnimation transition_;
    QRectF transitionFrom_;
};

} // namespace pelx
