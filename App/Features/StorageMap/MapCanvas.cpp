/*
 * Draws the scanned tree as a zoomable treemap and turns pointer input into hover, selection,
 * panning and focus changes. The cells are a cache: a change marks them dirty, and the next
 * request lays them out again for the current focus, view and settings, so painting and hit
 * testing share one layout. Focus and selection live in the model; input writes them there, and
 * the model's signals bring the repaint. A focus change started from the map can be animated by
 * drawing the new map inside a rectangle that moves to fill the pane.
 */
#include "Features/StorageMap/MapCanvas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileMenu.h"
#include "DesignSystem/Motion.h"
#include "DesignSystem/Spring.h"
#include "Features/StorageMap/MapPainter.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "ScreenParts/Rows/NodeSelection.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/Treemap.h"

namespace pelx {

namespace {

/// A press becomes a drag after this many points.
constexpr double dragDistance = 6;
/// One wheel notch (120 eighths of a degree) zooms by this factor.
constexpr double wheelZoomStep = 1.1;

QRectF qrect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

/// The rectangle of `cell` grown to whole pixels, with room for the hover ring's antialiasing.
QRect repaintArea(const TreemapCell& cell) { return qrect(cell.rect).toAlignedRect().adjusted(-1, -1, 1, 1); }

} // namespace

MapCanvas::MapCanvas(AppModel& model, FileActions files, QWidget* parent)
    : QWidget(parent), model_(model), files_(std::move(files)) {
    setObjectName("map.canvas");
    // Qt no longer clears the background, so paintEvent() has to cover the whole area it is asked
    // to paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is down and hovering would not
    // work.
    setMouseTracking(true);
    setMinimumWidth(420);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grabGesture(Qt::PinchGesture);

    // The animation value is plain progress from 0 to 1. Its signal just asks for a repaint, and
    // paintEvent() turns the progress into a rectangle.
    transition_.setStartValue(0.0);
    transition_.setEndValue(1.0);
    transition_.setEasingCurve(focusSpringCurve());
    transition_.setDuration(focusSpringMilliseconds());
    connect(&transition_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    connect(&model_, &AppModel::scanChanged, this, &MapCanvas::treeChanged);
    connect(&model_, &AppModel::treeVersionChanged, this, &MapCanvas::treeChanged);
    connect(&model_, &AppModel::mapFocusChanged, this, &MapCanvas::focusChanged);
    connect(&model_, &AppModel::mapSelectionChanged, this, qOverload<>(&QWidget::update));
    // The basket holds paths while painting needs node numbers, so the set is rebuilt before the
    // repaint.
    connect(&model_, &AppModel::basketChanged, this, [this] {
        updateSelectedNodes();
        update();
    });
    // Size kind and package contents are inputs of the layout; the palette changes colours alone,
    // so the cells can stay.
    connect(&StoredSettings::shared(), &StoredSettings::changed, this, [this](StoredSettings::Key key) {
        if (key == StoredSettings::Key::sizeKind || key == StoredSettings::Key::showPackageContents)
            layoutChanged();
        else if (key == StoredSettings::Key::mapPalette)
            update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Gives the first focus change a known folder to start from.
    shownFocus_ = model_.mapFocus();
    updateSelectedNodes();
    updateAccessibility();
}

// The caller must pass lower case, as nothing here converts it. The needle affects painting and
// not the layout, so the cells are kept.
void MapCanvas::setNeedle(const QString& lowerCaseNeedle) {
    if (needle_ == lowerCaseNeedle) return;
    needle_ = lowerCaseNeedle;
    update();
}

void MapCanvas::resetView() {
    MapView reset;
    // Cleared first, while the hovered rectangle still matches the cells on screen.
    setHover(std::nullopt);
    setView(reset);
}

// Returns a reference to the cache, and the next layout refills that same vector. Code that needs
// the old cells after a change must copy them, as focusChanged() does. Without a scan, or with an
// empty widget, the result is empty.
const std::vector<TreemapCell>& MapCanvas::cells() {
    if (cellsDirty_) {
        cellsDirty_ = false;
        cells_.clear();
        if (model_.scan() && !size().isEmpty()) {
            const StoredSettings& settings = StoredSettings::shared();
            cells_ = Treemap::layout(
                *model_.scan()->tree, model_.mapFocus(), view_.contentRect(pane()),
                mapLayoutOptions(settings.sizeKind(), settings.showPackageContents(), pane()));
        }
        updateAccessibility();
    }
    return cells_;
}

// A folder with children gets the focus itself; a file or an empty folder hands it to its parent.
// Opening file 12 inside folder 5 therefore focuses 5. A negative parent means there is nothing to
// go to, and the focus stays.
void MapCanvas::open(int32_t node) {
    if (!model_.scan()) return;
    const ScanTree& tree = *model_.scan()->tree;
    const ScanNode n = tree[node];
    const int32_t target = n.flags.contains(NodeFlags::directory) && n.childCount > 0 ? node : n.parent;
    if (target >= 0) focusAnimated(target);
}

// The flag is up only during setMapFocus(), whose signal runs focusChanged() before the call
// returns. Focus changes made elsewhere find it down and do not animate.
void MapCanvas::focusAnimated(int32_t node) {
    animateNextFocus_ = Motion::animationsWanted();
    model_.setMapFocus(node);
    animateNextFocus_ = false;
}

// Cells with an aggregate count do not stand for one node alone, so they are passed over. A node
// without a cell of its own in the current layout gives no value.
std::optional<QPointF> MapCanvas::centreOf(int32_t node) {
    for (const TreemapCell& cell : cells())
        if (cell.node == node && cell.aggregateCount == 0) return qrect(cell.rect).center();
    return std::nullopt;
}

void MapCanvas::treeChanged() {
    updateSelectedNodes();
    // Node numbers index the tree: when a new tree has 500 nodes, a hovered node 500 or above
    // would read past its end.
    if (hover_ && (!model_.scan() || hover_->node >= model_.scan()->tree->count())) hover_.reset();
    layoutChanged();
}

// Moves the map to the model's new focus, with an animation if focusAnimated() asked for one. The
// steps depend on their order: old cells are saved, the view is reset, and then the layout is
// marked dirty.
void MapCanvas::focusChanged() {
    const int32_t from = shownFocus_;
    const int32_t to = model_.mapFocus();
    shownFocus_ = to;
    // The model already has the new focus, but cells() still returns the previous layout if
    // nothing has marked it dirty. It has to be a copy, since transitionStart() may refill the
    // cache.
    const std::vector<TreemapCell> before = animateNextFocus_ ? cells() : std::vector<TreemapCell>{};
    resetView();
    // Needed besides resetView(), which marks nothing dirty when the view was already at its
    // default.
    layoutChanged();
    if (!animateNextFocus_) return;
    if (const std::optional<QRectF> start = transitionStart(from, to, before)) {
        transitionFrom_ = *start;
        // Stopping first makes a transition already under way begin again from zero.
        transition_.stop();
        transition_.start();
    }
}

// Finds the rectangle in which the new map is drawn at the start of the transition. No value means
// no animation: the scan is gone, the focus did not change, neither folder contains the other, or
// no matching cell was found.
std::optional<QRectF> MapCanvas::transitionStart(int32_t from, int32_t to,
                                                 const std::vector<TreemapCell>& before) {
    if (!model_.scan() || from == to) return std::nullopt;
    const ScanTree& tree = *model_.scan()->tree;
    const auto findShown = [&](const std::vector<TreemapCell>& in, int32_t node,
                               int32_t stop) -> const TreemapCell* {
        // Walks up from `node` until some ancestor has a cell, ending before `stop`. If 9 lies in
        // 4 and 4 in 1, opening 9 from 1 tries 9, then 4, and never 1.
        for (int32_t n = node; n >= 0 && n != stop; n = tree[n].parent)
            for (const TreemapCell& cell : in)
                if (cell.node == n && cell.aggregateCount == 0) return &cell;
        return nullptr;
    };
    if (tree.isAncestor(from, to)) {
        // Opening: the new folder grows out of its cell in the old map.
        if (const TreemapCell* cell = findShown(before, to, from)) return qrect(cell->rect);
    } else if (tree.isAncestor(to, from)) {
        // Going up: the old folder shrinks into its cell of the new map.
        if (const TreemapCell* cell = findShown(cells(), from, to);
            cell && cell->rect.width > 0 && cell->rect.height > 0) {
            // Scales the whole map so that the old folder's cell fills the pane at first. In a
            // pane of 800 by 600, a cell at (200, 150) sized 400 by 300 gives factors of 2 and a
            // start of (-400, -300) sized 1600 by 1200. The size test above keeps the division
            // from meeting zero.
            const double sx = width() / cell->rect.width;
            const double sy = height() / cell->rect.height;
            return QRectF(-cell->rect.x * sx, -cell->rect.y * sy, width() * sx, height() * sy);
        }
    }
    return std::nullopt;
}

void MapCanvas::layoutChanged() {
    cellsDirty_ = true;
    update();
}

void MapCanvas::setView(const MapView& view) {
    // An unchanged view costs no new layout and sends no signal, which matters during a stream of
    // move events.
    if (view == view_) return;
    view_ = view;
    layoutChanged();
    emit viewChanged();
}

// Repaints just the areas of the old and the new cell. The old one must be requested before
// `hover_` is overwritten.
void MapCanvas::setHover(std::optional<TreemapCell> hover) {
    if (hover == hover_) return;
    if (hover_) update(repaintArea(*hover_));
    hover_ = std::move(hover);
    if (hover_) update(repaintArea(*hover_));
    emit hoverChanged();
}

void MapCanvas::updateSelectedNodes() {
    selectedNodes_.clear();
    if (!model_.scan()) return;
    const ScanTree& tree = *model_.scan()->tree;
    // Basket paths that this tree does not contain are skipped. Node numbers belong to one tree,
    // so treeChanged() has to run this again.
    for (const auto& [path, item] : model_.basket())
        if (const std::optional<int32_t> node = tree.index(path)) selectedNodes_.insert(*node);
}

// Reads `cells_` directly because cells() calls this after a layout, which is when the count is
// refreshed. Until the first layout it reports 0 regions.
void MapCanvas::updateAccessibility() {
    if (!model_.scan()) return;
    setAccessibleName(qt(L("Storage map of %@", model_.scan()->tree->displayName(model_.mapFocus()))));
    setAccessibleDescription(qt(L("%d regions. Use the list next to the map to browse with VoiceOver.",
                                  static_cast<int64_t>(cells_.size()))));
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!model_.scan()) {
        painter.fillRect(event->rect(), tokenColor(Token::canvas));
        return;
    }
    const StoredSettings& settings = StoredSettings::shared();
    const MapPaintContext context{.tree = *model_.scan()->tree,
                                  .palette = settings.mapPalette(),
                                  .sizeKind = settings.sizeKind(),
                                  .needle = needle_,
                                  .selectedNodes = selectedNodes_};
    const std::vector<TreemapCell>& shown = cells();
    if (isAnimating()) {
        // The whole content drawn into the moving rectangle.
        const double t = transition_.currentValue().toDouble();
        const QRectF full = rect();
        // Blends from the start rectangle to the full pane: with a start x of -400, the map is at
        // -200 when t is 0.5 and at 0 when t is 1.
        const QRectF now(transitionFrom_.x() + (full.x() - transitionFrom_.x()) * t,
                         transitionFrom_.y() + (full.y() - transitionFrom_.y()) * t,
                         transitionFrom_.width() + (full.width() - transitionFrom_.width()) * t,
                         transitionFrom_.height() + (full.height() - transitionFrom_.height()) * t);
        // The moving rectangle can leave parts of the pane uncovered, and Qt does not clear them
        // for this widget.
        painter.fillRect(rect(), tokenColor(Token::canvas));
        // Translation comes before scaling, otherwise the offset would be scaled too.
        painter.translate(now.topLeft());
        painter.scale(now.width() / full.width(), now.height() / full.height());
        // The cells are already those of the new focus, in pane coordinates. The full pane is
        // painted because everything moves between frames, and no hover ring is drawn meanwhile.
        MapPainter::paintMap(painter, full, shown, context, std::nullopt, model_.mapSelection());
        return;
    }
    MapPainter::paintMap(painter, event->rect(), shown, context,
                         hover_ ? std::optional<Rect>(hover_->rect) : std::nullopt, model_.mapSelection());
}

void MapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pan range depends on the pane.
    MapView view = view_;
    view.offset = MapView::clamped(view.offset, view.zoom, pane());
    view.dragBase = MapView::clamped(view.dragBase, view.zoom, pane());
    // Assigned directly and not through setView(), because the cells must be laid out again for
    // the new size even if the offsets did not change.
    view_ = view;
    setHover(std::nullopt);
    layoutChanged();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->position();
        dragging_ = false;
    }
    QWidget::mousePressEvent(event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (pressAt_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF translation = at - *pressAt_;
        // A move of (3, 4) is 5 points and still a click; (4, 5) is about 6.4 and starts a drag.
        // Once started, the drag goes on even if the pointer returns to where it was pressed.
        if (!dragging_ && std::hypot(translation.x(), translation.y()) >= dragDistance) dragging_ = true;
        // The translation is measured from the press point, not from the previous event, so
        // panned() receives the whole distance each time. The release then settles the view.
        if (dragging_) setView(view_.panned(translation, pane()));
    }
    // Fetched after the pan, so the hit test sees the cells where they are now.
    const std::vector<TreemapCell>& shown = cells();
    const std::optional<size_t> hit = hitCell(shown, at);
    setHover(hit ? std::optional<TreemapCell>(shown[*hit]) : std::nullopt);
}

// The end of a drag settles the view and leaves the selection alone. A plain click selects the
// cell below it, or clears the selection on empty space or an aggregate cell.
void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    pressAt_.reset();
    if (dragging_) {
        dragging_ = false;
        setView(view_.settled());
        return;
    }
    const std::vector<TreemapCell>& shown = cells();
    const std::optional<size_t> hit = hitCell(shown, event->position());
    if (hit && shown[*hit].aggregateCount == 0)
        model_.setMapSelection(shown[*hit].node);
    else
        model_.setMapSelection(std::nullopt);
}

// Qt sends this in place of the second press, so `pressAt_` stays unset and the release that
// follows is ignored. The first click has already selected the cell.
void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::vector<TreemapCell>& shown = cells();
    const std::optional<size_t> hit = hitCell(shown, event->position());
    if (hit && shown[*hit].aggregateCount == 0) open(shown[*hit].node);
}

void MapCanvas::leaveEvent(QEvent* event) {
    setHover(std::nullopt);
    QWidget::leaveEvent(event);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Powers make the steps reversible: a delta of 120 zooms by 1.1, 240 by 1.21, and -120 by
        // 1/1.1. On macOS, Qt reports the Command key as ControlModifier.
        const double magnification = std::pow(wheelZoomStep, delta.y() / 120.0);
        setView(view_.zoomed(magnification, event->position(), pane()).settled());
    } else if (view_.zoom > 1) {
        MapView view = view_;
        // Half the delta is used as points, so a notch of 120 pans by 60, within the clamped
        // range. At zoom 1 this branch is skipped.
        view.offset = MapView::clamped(view.offset + QPointF(delta) / 2, view.zoom, pane());
        setView(view.settled());
    }
    // Accepted even when nothing moved, so the wheel does not go on to scroll a parent widget.
    event->accept();
}

bool MapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinchStart_ = gesture->position();
            pinchMagnification_ = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Steps multiply up over the gesture: two steps of 0.1 make 1.21. zoomed() gets this
            // running total, and the view is settled only at the end.
            pinchMagnification_ *= 1 + gesture->value();
            // The point where the pinch began stays the reference throughout; the current position
            // serves if no begin event was seen.
            setView(view_.zoomed(pinchMagnification_, pinchStart_.value_or(gesture->position()), pane()));
            return true;
        case Qt::EndNativeGesture:
            pinchStart_.reset();
            setView(view_.settled());
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void MapCanvas::contextMenuEvent(QContextMenuEvent* event) {
    if (!model_.scan()) return;
    // The selected node takes precedence over the one under the pointer. Node 0 gets no menu.
    const std::optional<int32_t> target = model_.mapSelection() ? model_.mapSelection()
                                          : hover_              ? std::optional<int32_t>(hover_->node)
                                                                : std::nullopt;
    if (!target || *target == 0) return;
    const ScanTree& tree = *model_.scan()->tree;
    const int32_t node = *target;
    auto* menu = new QMenu(this);
    menu->setObjectName("map.menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (tree[node].flags.contains(NodeFlags::directory))
        connect(menu->addAction(qt(L("Open in Map"))), &QAction::triggered, this,
                [this, node] { open(node); });
    FileMenu::addItems(*menu, tree.path(node), files_);
    menu->addSeparator();
    // The title reflects the state at the moment the menu opens, while the action toggles whatever
    // the state is when it is chosen.
    const QString toggleTitle = NodeSelection::isSelected(model_, node)
                                    ? qt(L("Remove from Cleanup Selection"))
                                    : qt(L("Add to Cleanup Selection"));
    connect(menu->addAction(toggleTitle), &QAction::triggered, this,
            [this, node] { NodeSelection::toggle(model_, node); });
    menu->popup(event->globalPos());
}

} // namespace pelx
