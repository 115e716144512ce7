#pragma once

#include <QWidget>

#include <optional>

#include "StorageAccounting/TreemapCell.h"

namespace pelx {

class AppModel;
class MapCanvas;

/// The line under the storage map: the pooled items under the pointer; else the details of the
/// item under the pointer or of the selected item (icon, path, sharing flags, file count, both
/// sizes); else the hint and the palette's legend. Painted in one pass, so following the
/// pointer costs no widgets. Assistive technology reads the shown text as its name. Main thread.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void paintAggregate(QPainter& painter, const TreemapCell& cell);
    void paintLegend(QPainter& painter);
    void paintDetails(QPainter& painter, int32_t node);

    AppModel& model_;
    MapCanvas& canvas_;
};

} // namespace pelx
