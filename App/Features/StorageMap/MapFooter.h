#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "StorageAccounting/TreemapCell.h"

namespace pelx {

class AppModel;
class MapCanvas;

/// The line under the storage map: the pooled items under the pointer; else the details of the
/// item under the pointer or of the selected item (icon, path, sharing flags, file count, both
/// sizes); else the hint and the palette's legend. One line when the hint and the legend fit
/// side by side; else the hint on a line of its own above the legend, which wraps as needed (the
/// height follows the width only, so moving the pointer never changes it). Painted in one pass,
/// so following the pointer costs no widgets. Assistive technology reads the shown text as its
/// name. Main thread.
class MapFooter : public QWidget {
    Q_OBJECT
public:
    MapFooter(AppModel& model, MapCanvas& canvas, QWidget* parent = nullptr);

    enum class Kind { aggregate, details, legend };
    /// What the footer shows for a hovered cell and a selection.
    struct Choice {
        Kind kind;
        std::optional<int32_t> node; ///< the pooling folder, or the detailed node
    };
    [[nodiscard]] static Choice choose(const std::optional<TreemapCell>& hover,
                                       const std::optional<int32_t>& selection);

    [[nodiscard]] QSize sizeHint() const override;

    /// Where the hint and each legend entry (in category order) go at `width`, and the height.
    struct LegendLayout {
        QRect hint;
        std::vector<QRect> entries; ///< swatch and title of each category
        int height = 0;
    };
    [[nodiscard]] static LegendLayout legendLayout(int width, const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void paintAggregate(QPainter& painter, const TreemapCell& cell);
    void paintLegend(QPainter& painter);
    void paintDetails(QPainter& painter, int32_t node);

    AppModel& model_;
    MapCanvas& canvas_;
};

} // namespace pelx
