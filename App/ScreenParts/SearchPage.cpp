/*
 * Lays out a search screen as a vertical stack: bar, divider, an optional progress box and the
 * content. The owner pushes values in through the setters, and clicks come back through the
 * callbacks it gave. The content slot is always filled, if only by a blank widget, which keeps the
 * positions in the stack fixed: the progress box goes in at index 2 and moves the content to 3.
 */
#include "ScreenParts/SearchPage.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/ProgressLine.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/TextLine.h"
#include "DesignSystem/TextStyle.h"

namespace pelx {

SearchPage::SearchPage(QWidget* picker, const char* findName, std::function<void()> find, QWidget* parent)
    : QWidget(parent), find_(new ProminentButton(QString(), Token::accent, this)),
      summary_(new TextLine(QString(), this)) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(12);
    bar->addWidget(picker);
    find_->setObjectName(findName);
    // Called without a check on each click, so `find` must hold a function.
    connect(find_, &QPushButton::clicked, this, [run = std::move(find)] { run(); });
    bar->addWidget(find_);
    bar->addStretch(1);
    summary_->setTextFont(textFont(TextStyle::callout, std::nullopt, true));
    summary_->setToken(Token::textSecondary);
    summary_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Hidden until the first summary arrives.
    summary_->hide();
    bar->addWidget(summary_);

    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addLayout(bar);
    body_->addWidget(makeDivider());
    // Fills the slot at once, so the stretch exists before the owner sets anything.
    setContent(nullptr);
}

void SearchPage::setFindTitle(const QString& title) { find_->setText(title); }

void SearchPage::setFindEnabled(bool enabled) { find_->setEnabled(enabled); }

void SearchPage::setSummary(const std::optional<QString>& summary) {
    summary_->setText(summary.value_or(QString()));
    summary_->setVisible(summary.has_value());
}

void SearchPage::setProgress(const std::optional<SearchProgress>& progress,
                             const std::function<void()>& cancel) {
    // The line is made anew only when it appears or its title changes; detail and fraction
    // are updated in place at every tick.
    if (progressBox_ != nullptr && (!progress || progress->title != progressTitle_)) {
        // Deleting the box also deletes the line inside it, so both pointers are cleared together.
        delete progressBox_;
        progressBox_ = nullptr;
        progress_ = nullptr;
    }
    if (!progress) return;
    if (progress_ == nullptr) {
        progressBox_ = new QWidget(this);
        auto* inset = new QVBoxLayout(progressBox_);
        inset->setContentsMargins(12, 12, 12, 12);
        // `cancel` is taken only here; while the title stays the same, the callbacks passed at
        // later ticks are not used.
        progress_ =
            new ProgressLine(progress->title, progress->detail, progress->fraction, cancel, progressBox_);
        inset->addWidget(progress_);
        progressTitle_ = progress->title;
        // Index 0 is the bar and 1 the divider, so the box lands just above the content.
        body_->insertWidget(2, progressBox_);
        return;
    }
    progress_->setDetail(progress->detail);
    progress_->setFraction(progress->fraction);
}

void SearchPage::setContent(QWidget* content) {
    // Deleted before the new widget is added, so two contents never share the room. Deleting null
    // on the first call does nothing.
    delete content_;
    // An empty page still takes the room below the bar, so the bar stays at the top.
    content_ = content != nullptr ? content : new QWidget;
    body_->addWidget(content_, 1);
}

} // namespace pelx
