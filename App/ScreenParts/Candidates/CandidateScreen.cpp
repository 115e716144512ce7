/*
 * Stacks a header, a divider and a content area, and switches that area between a list kept for
 * the screen's life and an empty state built when first needed. Change notifications meet in one
 * queued call, which runs the subclass's rebuild. The texts last built are remembered, so a
 * rebuild that leaves them as they were keeps the empty state's widget.
 */
#include "ScreenParts/Candidates/CandidateScreen.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/EmptyState.h"
#include "ScreenParts/Candidates/CandidateHeader.h"
#include "ScreenParts/Candidates/CandidateList.h"

namespace pelx {

CandidateScreen::CandidateScreen(const ScreenContext& context, const QString& title, const QString& subtitle,
                                 std::function<void()> refresh, const QString& listName, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new CandidateHeader(context_.model, title, subtitle, std::move(refresh));
    column->addWidget(header_);
    column->addWidget(makeDivider());
    content_ = new QStackedLayout;
    list_ = new CandidateList(context_, listName);
    content_->addWidget(list_);
    column->addLayout(content_, 1);
}

void CandidateScreen::insertBar(QWidget* bar) {
    // The cast holds because the constructor installs a QVBoxLayout. A second bar would land above
    // the first, since each goes directly under the header.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(header_) + 1, bar);
}

void CandidateScreen::showContent(const std::optional<Empty>& empty, const std::string& actionTitle) {
    if (!empty) {
        content_->setCurrentWidget(list_);
        return;
    }
    // Compares with what was last built, not last visible: going to the list and back to the same
    // empty state reuses the widget.
    if (shownEmpty_ != empty || shownAction_ != actionTitle) {
        if (empty_ != nullptr) {
            content_->removeWidget(empty_);
            // Deferred, so that a call made from inside the old button's click does not destroy
            // the widget still handling it.
            empty_->deleteLater();
        }
        std::optional<QString> button;
        if (!actionTitle.empty()) button = QString::fromStdString(actionTitle);
        empty_ = new EmptyState(empty->symbol, QString::fromStdString(empty->title),
                                QString::fromStdString(empty->message), button, [this] {
                                    // Read at click time, so an action set later takes effect
                                    // without building the widget again.
                                    if (emptyAction_) emptyAction_();
                                });
        content_->addWidget(empty_);
        shownEmpty_ = empty;
        shownAction_ = actionTitle;
    }
    content_->setCurrentWidget(empty_);
}

void CandidateScreen::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a request made during it queues another pass instead of
        // being dropped.
        rebuildPending_ = false;
        rebuild();
    });
}

} // namespace pelx
