/*
 * Covers the window with a dimmed layer and a centred panel while the model cleans. The model's
 * signals drive it: `cleaningChanged` leads to `follow`, which places, shows and raises the
 * overlay, and the two count signals lead to `showProgress`. Stop only asks the model; the overlay
 * stays until the model reports that cleaning has ended. The dimming and the panel's background
 * are both painted by the overlay itself, beneath its child widgets.
 */
#include "Shell/CleaningOverlay.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr double dimOpacity = 0.25;
constexpr int panelPadding = 24;
constexpr int panelSpacing = 12;
constexpr qreal panelRadius = 14;
constexpr int barWidth = 280;

} // namespace

CleaningOverlay::CleaningOverlay(AppModel& model, QWidget* window) : QWidget(window), model_(model) {
    setObjectName("cleaningOverlay");
    setFocusPolicy(Qt::StrongFocus);
    // A plain widget ignores mouse events, and Qt then offers them to the parent. Without this
    // attribute, a click on the dimmed area would reach the window underneath.
    setAttribute(Qt::WA_NoMousePropagation);

    panel_ = new QWidget(this);
    panel_->setObjectName("cleaningOverlay.panel");
    auto* stack = new QVBoxLayout(panel_);
    stack->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    stack->setSpacing(panelSpacing);
    stack->addWidget(new TextLabel(qt(L("Cleaning…")), textFont(TextStyle::headline), std::nullopt), 0,
                     Qt::AlignHCenter);
    bar_ = new QProgressBar(panel_);
    bar_->setObjectName("cleaningOverlay.progress");
    bar_->setFixedWidth(barWidth);
    bar_->setTextVisible(false);
    stack->addWidget(bar_, 0, Qt::AlignHCenter);
    count_ = new TextLabel({}, textFont(TextStyle::caption, std::nullopt, true), Token::textSecondary);
    count_->setObjectName("cleaningOverlay.count");
    stack->addWidget(count_, 0, Qt::AlignHCenter);
    auto* stop = new QPushButton(qt(L("Stop")), panel_);
    stop->setObjectName("cleaningOverlay.stop");
    stop->setToolTip(qt(L("Items already moved stay in the Trash; the rest is left untouched")));
    connect(stop, &QPushButton::clicked, this, [this] { model_.stopCleanup(); });
    stack->addWidget(stop, 0, Qt::AlignHCenter);

    auto* centre = new QGridLayout(this);
    centre->addWidget(panel_, 0, 0, Qt::AlignCenter);

    // The overlay is in no layout of the window, so it learns of a new size only by watching the
    // window's events.
    window->installEventFilter(this);
    connect(&model_, &AppModel::cleaningChanged, this, &CleaningOverlay::follow);
    connect(&model_, &AppModel::cleanupDoneChanged, this, &CleaningOverlay::showProgress);
    connect(&model_, &AppModel::cleanupTotalChanged, this, &CleaningOverlay::showProgress);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The signals report changes only, so the state the model already has is shown once here.
    showProgress();
    follow();
}

void CleaningOverlay::follow() {
    setGeometry(parentWidget()->rect());
    // Hidden explicitly, so showing the window does not show the overlay with it.
    setVisible(model_.cleaning());
    if (model_.cleaning()) {
        raise();
        setFocus(Qt::OtherFocusReason);
    }
}

void CleaningOverlay::showProgress() {
    const int done = model_.cleanupDone();
    const int total = model_.cleanupTotal();
    // A range of 0 to 0 would turn the bar into a busy indicator, hence the maximum of at least 1.
    // The range goes first because `setValue` ignores values outside it: with a total of 3 and 5
    // done, the bar is set to 3.
    bar_->setRange(0, std::max(1, total));
    bar_->setValue(std::clamp(done, 0, std::max(1, total)));
    count_->setText(qt(Ln("%d of %d items", total, done, total)));
}

bool CleaningOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class's answer is returned, so the window still handles
    // its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CleaningOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The alpha is cut to a whole number: 255 * 0.25 = 63.75 becomes 63.
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * dimOpacity)));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokenColor(Token::surfaceRaised));
    painter.drawRoundedRect(panel_->geometry(), panelRadius, panelRadius);
}

} // namespace pelx
