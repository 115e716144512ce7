#include "Shell/SelectionBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "CleanupPlanner/CleanupPlan.h"
#include "DesignSystem/Components/ProminentButton.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/BarMaterial.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int symbolSide = 20;

} // namespace

SelectionBar::SelectionBar(AppModel& model, QAction& review, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("selectionBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(new SymbolView("checklist", Token::accent, symbolSide, this));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    title_ = new TextLabel(QString(), textFont(TextStyle::callout, QFont::Medium), std::nullopt, this);
    detail_ = new TextLine(QString(), this);
    detail_->setTextFont(textFont(TextStyle::caption, std::nullopt, true));
    detail_->setToken(Token::textSecondary);
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lines->addWidget(title_);
    lines->addWidget(detail_);
    row->addLayout(lines, 1);
    auto* clear = new QPushButton(qt(L("Clear")), this);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, &model_, [this] { model_.setBasket({}); });
    row->addWidget(clear);
    review_ = new ProminentButton(qt(L("Review…")), Token::accent, this);
    review_->setObjectName("selection.review");
    review_->setEnabled(review.isEnabled());
    connect(review_, &QPushButton::clicked, &review, &QAction::trigger);
    connect(&review, &QAction::changed, review_,
            [this, &review] { review_->setEnabled(review.isEnabled()); });
    row->addWidget(review_);

    connect(&model_, &AppModel::basketChanged, this, &SelectionBar::scheduleSummary);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    showSummary();
}

void SelectionBar::scheduleSummary() {
    if (summaryPending_) return;
    summaryPending_ = true;
    QTimer::singleShot(0, this, &SelectionBar::showSummary);
}

void SelectionBar::showSummary() {
    summaryPending_ = false;
    const Basket& basket = model_.basket();
    setVisible(!basket.empty());
    if (basket.empty()) return;
    std::vector<CleanupItem> items;
    items.reserve(basket.size());
    for (const auto& [path, item] : basket) items.push_back(item);
    const CleanupPlan plan(std::move(items));
    title_->setText(qt(Ln("%@ items selected for cleanup", static_cast<int64_t>(plan.items().size()),
                          ByteFormat::count(static_cast<int64_t>(plan.items().size())))));
    detail_->setText(qt(L("%@ on disk · estimated recoverable %@", ByteFormat::string(plan.allocatedSize()),
                          plan.recoverable().text())));
}

void SelectionBar::paintEvent(QPaintEvent*) { paintBarMaterial(*this, BarEdge::top); }

} // namespace pelx
