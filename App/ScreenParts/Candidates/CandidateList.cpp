/*
 * Joins the row model, the delegate and the AppModel into one view that handles clicks and keys on
 * the rows' controls itself. A checkbox click or Space toggles the item in the AppModel, whose
 * basketChanged signal then makes the rows report new check states. A details click or Return
 * flips the row's expanded flag at once, while springing_ holds the moving fraction that the
 * delegate reads through revealed. Once an opening ends, a persistent editor shows the
 * explanation's texts. New contents reset the model, after which the editors are opened again.
 */
#include "ScreenParts/Candidates/CandidateList.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariantAnimation>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Spring.h"
#include "Model/AppModel.h"
#include "ScreenParts/Candidates/CandidateDelegate.h"

namespace pelx {

namespace {

/// How a row's explanation opens and closes.
constexpr Spring detailsSpring{0.15, 0.85};

} // namespace

// The lambdas keep references to the AppModel, so it has to outlive them. The delegate gets a
// pointer to running_ and asks for the viewport's width at each call, so it sees current values
// without being told of changes.
CandidateList::CandidateList(const ScreenContext& context, const QString& objectName, QWidget* parent)
    : QListView(parent), context_(context),
      rows_(new CandidateListModel(
          {.isSelected = [&model = context.model](const std::string& path) { return model.isSelected(path); },
           .toggle = [&model = context.model](const CleanupItem& item) { model.toggle(item); }},
          this)) {
    setObjectName(objectName);
    AppModel& model = context_.model;
    delegate_ = new CandidateDelegate({.revealed = [this](const std::string& path) { return revealed(path); },
                                       .running = &running_,
                                       .width = [this] { return viewport()->width(); }},
                                      this);
    setModel(rows_);
    setItemDelegate(delegate_);
    // Qt's own selection is off because being chosen for cleanup is a check state kept by the
    // AppModel. The current index still works and tells the keys which row they act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    // No click or key opens an editor; they come only from openPersistentEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CandidateList::showMenu);
    connect(&model, &AppModel::basketChanged, rows_, &CandidateListModel::selectionChanged);
    connect(&Appearance::shared(), &Appearance::changed, viewport(), qOverload<>(&QWidget::update));
}

// Heights are remembered by path and width, so a path that returns with other texts would keep its
// old height if they were not cleared first. The editors come last, as the reset in the model
// drops those that were open.
void CandidateList::setSections(const std::vector<CandidateSection>& sections) {
    delegate_->clearHeights();
    rows_->setSections(sections);
    openEditors();
}

// Brings the editors in line with the rows. Reported-only rows have one permanently, candidates
// only when fully open: a row at 0.6 of its spring gets none here.
void CandidateList::openEditors() {
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const CandidateListModel::Row& shown = rows_->row(row);
        const bool open =
            shown.kind == CandidateListModel::Kind::hint ||
            (shown.kind == CandidateListModel::Kind::candidate && revealed(shown.path()) == 1.0);
        const QModelIndex index = rows_->index(row);
        if (open && !isPersistentEditorOpen(index)) openPersistentEditor(index);
        if (!open && isPersistentEditorOpen(index)) closePersistentEditor(index);
    }
}

// A moving row answers with its spring value, a resting one with exactly 0 or 1 from the expanded
// flag. The exact 1 is what openEditors compares with.
double CandidateList::revealed(const std::string& path) const {
    if (const auto moving = springing_.find(path); moving != springing_.end()) return moving->second;
    return rows_->isExpanded(path) ? 1.0 : 0.0;
}

void CandidateList::flipDetails(const QModelIndex& index) {
    // Copied, because the animation's callbacks use the path after this call has returned.
    const std::string path = rows_->row(index.row()).path();
    const bool opening = !rows_->isExpanded(path);
    rows_->setExpanded(index, opening);
    // The explanation's texts appear once the row has sprung open, and leave at once on closing.
    if (!opening) closePersistentEditor(index);
    // The expanded flag already has its final value, so without this entry revealed would jump
    // straight to the end state.
    springing_[path] = opening ? 0.0 : 1.0;
    auto* animation = new QVariantAnimation(this);
    const double seconds = detailsSpring.settlingTime();
    animation->setDuration(int(std::lround(seconds * 1000)));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // A persistent index follows its row and turns invalid when the model is reset, which the
    // callbacks check before they touch the row.
    const QPersistentModelIndex row(index);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, row, path, opening, seconds](const QVariant& t) {
                // The animation runs linearly from 0 to 1, so t times the settling time is the
                // time elapsed in the spring. If the spring has moved 0.4, an opening row is 0.4
                // open and a closing one 0.6.
                const double moved = detailsSpring.value(t.toDouble() * seconds);
                springing_[path] = opening ? moved : 1.0 - moved;
                // Makes the view lay out its rows again with the new height.
                if (row.isValid()) emit delegate_->sizeHintChanged(row);
            });
    connect(animation, &QVariantAnimation::finished, this, [this, row, path, opening] {
        // Erased before the validity check, so the entry goes even if the row is gone. From here
        // revealed uses the expanded flag, and the signal below settles the row at its resting
        // height.
        springing_.erase(path);
        if (!row.isValid()) return;
        emit delegate_->sizeHintChanged(row);
        if (opening && rows_->isExpanded(path)) openPersistentEditor(row);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect CandidateList::checkboxRect(const std::string& path) const {
    const QModelIndex index = rows_->indexOf(path);
    if (!index.isValid()) return {};
    return delegate_->geometry(visualRect(index), rows_->row(index.row()), false).checkbox;
}

QRect CandidateList::detailsRect(const std::string& path) const {
    const QModelIndex index = rows_->indexOf(path);
    if (!index.isValid()) return {};
    return delegate_->geometry(visualRect(index), rows_->row(index.row()), false).details;
}

// The geometry is asked for as if the row were closed, so its explanation rectangle is empty even
// while the row is open.
CandidateDelegate::Geometry CandidateList::rowGeometry(const std::string& path) const {
    const QModelIndex index = rows_->indexOf(path);
    if (!index.isValid()) return {};
    return delegate_->geometry(visualRect(index), rows_->row(index.row()), false);
}

// The set has to be filled before the base class paints, since the delegate reads it while drawing
// the rows.
void CandidateList::paintEvent(QPaintEvent* event) {
    // The running applications are read afresh at each repaint, only when a row can warn.
    if (rows_->namesApplications()) running_ = context_.model.runningBundleIDs();
    QListView::paintEvent(event);
}

// Header and reported-only rows give an invalid index with both flags false. Callers may therefore
// use the index as soon as either flag is true.
CandidateList::Control CandidateList::controlAt(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || rows_->row(index.row()).kind != CandidateListModel::Kind::candidate) return {};
    const CandidateDelegate::Geometry g =
        delegate_->geometry(visualRect(index), rows_->row(index.row()), false);
    // A little slack around the small targets.
    return {index, g.checkbox.adjusted(-4, -4, 4, 4).contains(at),
            g.details.adjusted(-4, -4, 4, 4).contains(at)};
}

void CandidateList::mousePressEvent(QMouseEvent* event) {
    const Control control = controlAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (control.checkbox || control.details)) {
        // The press is kept from the base class, so the row is made current here for later key
        // presses. The action itself waits for the release.
        setCurrentIndex(control.index);
        return;
    }
    QListView::mousePressEvent(event);
}

// Qt sends a second release after a double click, so the control acts twice through
// mouseReleaseEvent; here the event is only kept from the base class.
void CandidateList::mouseDoubleClickEvent(QMouseEvent* event) {
    const Control control = controlAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (control.checkbox || control.details)) return;
    QListView::mouseDoubleClickEvent(event);
}

void CandidateList::mouseReleaseEvent(QMouseEvent* event) {
    const Control control = controlAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !(control.checkbox || control.details)) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    if (control.checkbox)
        context_.model.toggle(rows_->row(control.index.row()).item);
    else
        flipDetails(control.index);
}

// Space and Return are taken over only on a candidate row; on other rows they reach the base
// class.
void CandidateList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && rows_->row(current.row()).kind == CandidateListModel::Kind::candidate) {
        if (event->key() == Qt::Key_Space) {
            context_.model.toggle(rows_->row(current.row()).item);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            flipDetails(current);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void CandidateList::resizeEvent(QResizeEvent* event) {
    // Wrapped explanations change height with the width, and a top-to-bottom list lays its rows
    // out again only when its height changes.
    delegate_->clearHeights();
    QListView::resizeEvent(event);
    // A change of height alone, such as 600 by 400 to 600 by 500, leaves the wrapping as it was
    // and asks for no new layout here.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
}

// Headers have no path to act on, while reported-only rows do get the menu. popup returns at once,
// so the menu lives on the heap and deletes itself on closing.
void CandidateList::showMenu(const QPoint& at) {
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || rows_->row(index.row()).kind == CandidateListModel::Kind::header) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, rows_->row(index.row()).path(), context_.files);
    menu->popup(viewport()->mapToGlobal(at));
}

} // namespace pelx
