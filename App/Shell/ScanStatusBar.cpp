#include "Shell/ScanStatusBar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/BarMaterial.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int spinnerWidth = 36;
constexpr int spinnerHeight = 8;

} // namespace

ScanStatusBar::ScanStatusBar(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("scanStatusBar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    running_ = new QWidget(this);
    auto* row = new QHBoxLayout(running_);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    auto* spinner = new QProgressBar(running_);
    spinner->setRange(0, 0); // indeterminate
    spinner->setTextVisible(false);
    spinner->setFixedSize(spinnerWidth, spinnerHeight);
    row->addWidget(spinner);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    title_ = new TextLabel(QString(), textFont(TextStyle::callout, QFont::Medium), std::nullopt, running_);
    counters_ = new TextLine(QString(), running_);
    counters_->setTextFont(textFont(TextStyle::caption, std::nullopt, true));
    counters_->setToken(Token::textSecondary);
    counters_->setElide(Qt::ElideMiddle);
    counters_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lines->addWidget(title_);
    lines->addWidget(counters_);
    row->addLayout(lines, 1);
    pause_ = new QPushButton(running_);
    pause_->setAutoDefault(false);
    connect(pause_, &QPushButton::clicked, &model_, [this] { model_.toggleScanPause(); });
    row->addWidget(pause_);
    auto* cancel = new QPushButton(qt(L("Cancel")), running_);
    cancel->setObjectName("scan.cancel");
    cancel->setAutoDefault(false);
    // Only sets the scanner's cancel flag; a second press, or one after the scan ended, is harmless.
    connect(cancel, &QPushButton::clicked, &model_, [this] {
        if (const ScannerRef& scanner = model_.scanner()) scanner->cancel();
    });
    row->addWidget(cancel);
    layout->addWidget(running_);

    connect(&model_, &AppModel::scanPhaseChanged, this, &ScanStatusBar::showPhase);
    connect(&model_, &AppModel::scanPausedChanged, this, &ScanStatusBar::showPaused);
    connect(&model_, &AppModel::scanProgressChanged, this, &ScanStatusBar::showProgress);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    showPaused();
    showProgress();
    showPhase();
}

void ScanStatusBar::showPhase() {
    const TaskPhase& phase = model_.scanPhase();
    const bool failed = phase.kind() == TaskPhase::Kind::failed;
    running_->setVisible(phase.isRunning());
    if (failure_ != nullptr) {
        failure_->deleteLater();
        failure_ = nullptr;
    }
    if (failed) {
        failure_ = new QWidget(this);
        auto* padding = new QVBoxLayout(failure_);
        padding->setContentsMargins(8, 8, 8, 8);
        padding->addWidget(new InfoBanner("exclamationmark.circle", qt(phase.message()), qt(L("Dismiss")),
                                          [this] { model_.dismissScanFailure(); }));
        layout()->addWidget(failure_);
    }
    setVisible(phase.isRunning() || failed);
    update();
}

void ScanStatusBar::showPaused() {
    const bool paused = model_.scanPaused();
    title_->setText(qt(paused ? L("Scan paused") : L("Scanning…")));
    pause_->setText(qt(paused ? L("Resume") : L("Pause")));
}

void ScanStatusBar::showProgress() {
    const ScanProgress& progress = model_.scanProgress();
    counters_->setText(
        // Each count takes its own plural form.
        qt(Ln("%@ files", progress.files, ByteFormat::count(progress.files)) + " · " +
           Ln("%@ folders", progress.directories, ByteFormat::count(progress.directories)) + " · " +
           ByteFormat::string(progress.allocatedBytes) + " · " + abbreviatingHome(progress.currentPath)));
}

void ScanStatusBar::paintEvent(QPaintEvent*) {
    // The failure notice stands on the canvas; only the running row has the bar's material.
    if (model_.scanPhase().isRunning()) paintBarMaterial(*this, BarEdge::bottom);
}

} // namespace pelx
