/*
 * Lays out one row of title, busy bar, sums, menu and refresh button, and keeps its own copy of
 * the listed items. That copy feeds both the texts and the two menu actions, so the owner has to
 * call setItems whenever the list changes. Menu choices go straight to the AppModel; the header
 * neither stores nor shows which items are selected. The loading state arrives separately through
 * setPhase and leaves the items alone.
 */
#include "ScreenParts/Candidates/CandidateHeader.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/Candidates/CandidateText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int refreshSymbolSide = 16;

} // namespace

CandidateHeader::CandidateHeader(AppModel& model, const QString& title, const QString& subtitle,
                                 std::function<void()> refresh, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SectionTitle(title, subtitle), 1, Qt::AlignTop);

    progress_ = new QProgressBar;
    progress_->setObjectName("candidates.progress");
    // Equal minimum and maximum put the bar in Qt's busy mode, which shows activity without a
    // percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 6);
    progress_->hide();
    // Centred on the total's line.
    const QFont totalFont = textFont(TextStyle::title3, QFont::DemiBold, true);
    auto* progressLine = new QWidget;
    progressLine->setFixedHeight(QFontMetrics(totalFont).height());
    auto* centring = new QVBoxLayout(progressLine);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(progress_, 0, Qt::AlignVCenter);
    row->addWidget(progressLine, 0, Qt::AlignTop);

    auto* sums = new QVBoxLayout;
    sums->setSpacing(2);
    total_ = new TextLabel({}, totalFont, std::nullopt);
    total_->setObjectName("candidates.total");
    count_ = new TextLabel({}, textFont(TextStyle::caption), Token::textSecondary);
    count_->setObjectName("candidates.count");
    sums->addWidget(total_, 0, Qt::AlignRight);
    sums->addWidget(count_, 0, Qt::AlignRight);
    sums->addStretch(1);
    row->addLayout(sums);

    auto* select = new QPushButton(qt(L("Select")));
    select->setObjectName("candidates.select");
    select->setAutoDefault(false);
    select->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Room for the menu arrow beside the title.
    select->setMinimumWidth(select->sizeHint().width() + 12);
    auto* menu = new QMenu(select);
    QAction* lowRisk = menu->addAction(qt(L("All Low-Risk Items")), this, &CandidateHeader::selectLowRisk);
    lowRisk->setObjectName("candidates.selectLowRisk");
    QAction* none = menu->addAction(qt(L("None")), this, &CandidateHeader::selectNone);
    none->setObjectName("candidates.selectNone");
    select->setMenu(menu);
    row->addWidget(select, 0, Qt::AlignTop);

    refresh_ = new QToolButton;
    refresh_->setObjectName("candidates.measureAgain");
    refresh_->setAutoRaise(true);
    refresh_->setToolTip(qt(L("Measure again")));
    refresh_->setAccessibleName(qt(L("Measure again")));
    // The symbol is rendered in the accent colour of the moment, so it has to be drawn again when
    // the appearance changes. With the button as its context, the connection ends when the button
    // is destroyed.
    const auto paintIcon = [this] {
        refresh_->setIcon(Symbols::icon("arrow.clockwise", tokenColor(Token::accent), refreshSymbolSide));
    };
    paintIcon();
    connect(&Appearance::shared(), &Appearance::changed, refresh_, paintIcon);
    // An empty callback is skipped, since calling an empty std::function throws.
    connect(refresh_, &QToolButton::clicked, this, [run = std::move(refresh)] {
        if (run) run();
    });
    row->addWidget(refresh_, 0, Qt::AlignTop);

    // Has to come after total_ and count_ are created, because it writes to both; it gives them
    // their texts for an empty list.
    setItems({});
}

// The sums are taken from items_ because the parameter has been moved from by then. The count is
// passed twice, as a number and as formatted text for the placeholder.
void CandidateHeader::setItems(std::vector<CleanupItem> items) {
    items_ = std::move(items);
    total_->setText(qt(ByteFormat::string(CandidateText::allocatedTotal(items_))));
    count_->setText(qt(Ln("%@ items found", static_cast<int64_t>(items_.size()),
                          ByteFormat::count(static_cast<int64_t>(items_.size())))));
}

// One flag drives both controls, so the button cannot start another run while the bar shows. The
// Select menu keeps working on the items last set.
void CandidateHeader::setPhase(const TaskPhase& phase) {
    progress_->setVisible(phase.isRunning());
    refresh_->setEnabled(!phase.isRunning());
}

// Hands over copies in list order: of three items with two at low risk, those two. Without a
// low-risk item the model is still called, with an empty vector.
void CandidateHeader::selectLowRisk() {
    std::vector<CleanupItem> lowRisk;
    for (const CleanupItem& item : items_)
        if (item.risk == Risk::low) lowRisk.push_back(item);
    model_.select(lowRisk);
}

// Passes the path of each item whatever its risk and whether or not it is selected now.
void CandidateHeader::selectNone() {
    std::vector<std::string> paths;
    paths.reserve(items_.size());
    for (const CleanupItem& item : items_) paths.push_back(item.path);
    model_.deselect(paths);
}

} // namespace pelx
