/*
 * Keeps the sheets and the alert over the window in step with the model: each model signal runs a
 * follow method that compares the state with what is open, then opens, updates or closes it. Until
 * the window's first Show event sets `appeared_`, these methods open nothing; firstAppearance()
 * then runs them by hand to catch up with state set earlier. The open sheets are held in
 * QPointers, which turn null when their object is destroyed.
 */
#include "Shell/SheetHost.h"

#include <QDesktopServices>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "CleanupPlanner/Permissions.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Model/StoredSettings.h"
#include "ScreenParts/Cleanup/CleanupPreviewSheet.h"
#include "ScreenParts/Cleanup/CleanupResultsSheet.h"
#include "Shell/CleaningOverlay.h"
#include "Shell/ErrorAlert.h"
#include "Shell/OnboardingSheet.h"
#include "Shell/ReadPermissionsHelp.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

constexpr QSize minimumResultsSize{780, 520};
constexpr QSize idealResultsSize{860, 600};

} // namespace

SheetHost::SheetHost(AppModel& model, QWidget& window, FileActions files)
    : QObject(&window), model_(model), window_(window), files_(std::move(files)) {
    new CleaningOverlay(model_, &window_);
    connect(&model_, &AppModel::previewChanged, this, &SheetHost::followPreview);
    connect(&model_, &AppModel::showResultsChanged, this, &SheetHost::followResults);
    connect(&model_, &AppModel::lastReportChanged, this, &SheetHost::followLastReport);
    connect(&model_, &AppModel::errorMessageChanged, this, &SheetHost::followError);
    // The alert's offers depend on the waiting list as well as on the message, so both signals
    // lead to followError().
    connect(&model_, &AppModel::waitingTrashesChanged, this, &SheetHost::followError);
    window_.installEventFilter(this);
    // Qt calls the handler by its name, so openLink must stay a slot with exactly this name and a
    // QUrl argument.
    QDesktopServices::setUrlHandler(QStringLiteral("pelxclean"), this, "openLink");
}

SheetHost::~SheetHost() { QDesktopServices::unsetUrlHandler(QStringLiteral("pelxclean")); }

void SheetHost::openLink(const QUrl& url) {
    // Only the one known page address is answered, and a second click while the page exists does
    // nothing.
    if (url != QUrl(qt(Permissions::fullDiskAccessSettingsURL())) || help_) return;
    help_ = new ReadPermissionsHelp(&window_);
    help_->present();
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && !appeared_) {
        // Once per run: a window shown again after being hidden or minimised does not start
        // the launch scan or open the onboarding a second time.
        appeared_ = true;
        window_.removeEventFilter(this);
        firstAppearance();
    }
    // The base filter returns false, so the Show event still reaches the window itself.
    return QObject::eventFilter(watched, event);
}

// Runs with `appeared_` already set, which the follow calls at the end need before they open
// anything. Either the stored setting or the launch option is enough to skip the onboarding.
void SheetHost::firstAppearance() {
    if (!StoredSettings::shared().onboarded() && !model_.launch().skipOnboarding) setShowOnboarding(true);
    if (const std::optional<std::string>& root = model_.launch().scanRoot) model_.startScan(*root);
    // The size is applied once the window has been laid out and placed.
    if (model_.launch().windowSize) QTimer::singleShot(0, this, &SheetHost::applyLaunchWindowSize);
    followPreview();
    followResults();
    followError();
}

void SheetHost::applyLaunchWindowSize() {
    if (!window_.isVisible()) return;
    // The dereference relies on firstAppearance() scheduling this call only when `windowSize`
    // holds a value.
    const LaunchOptions::Size size = *model_.launch().windowSize;
    // Qt keeps the top-left corner where it was when only the size changes.
    window_.resize(static_cast<int>(size.width), static_cast<int>(size.height));
    window_.update();
}

void SheetHost::followPreview() {
    const OptionalPreview& request = model_.preview();
    // With the sheet for request A open and request B now in the model, A's sheet is closed and
    // its pointer cleared here, so the next block builds a sheet for B. An unchanged id leaves the
    // open sheet alone.
    if (preview_ && (!request || request->id != preview_->requestId())) {
        preview_->closeForState();
        preview_ = nullptr;
    }
    if (request && !preview_ && appeared_) {
        preview_ = new CleanupPreviewSheet(*request, model_, files_, &window_);
        preview_->present();
    }
}

void SheetHost::followResults() {
    if (!model_.showResults()) {
        if (results_) results_->closeForState();
        // Clearing the pointer lets the next call build a new sheet, whether or not the old one
        // has been destroyed yet.
        results_ = nullptr;
        return;
    }
    if (results_ || !appeared_) return;
    results_ = new ModelSheet(&window_, [this](int) { model_.setShowResults(false); });
    results_->setObjectName("resultsSheet");
    results_->setWindowTitle(qt(L("Cleanup results")));
    results_->setMinimumSize(minimumResultsSize);
    results_->resize(idealResultsSize);
    auto* layout = new QVBoxLayout(results_);
    layout->setContentsMargins(0, 0, 0, 0);
    const OptionalReport& last = model_.lastReport();
    // Without a last report the content starts with an empty id; followLastReport() hands over the
    // real one when it comes.
    resultsContent_ = new CleanupResultsSheet(last ? last->id : std::string(), model_, results_);
    layout->addWidget(resultsContent_);
    results_->setDefaultButton(resultsContent_->doneButton());
    results_->present();
}

void SheetHost::followLastReport() {
    // The open results sheet shows whatever report is the last one now.
    if (resultsContent_ && model_.lastReport()) resultsContent_->setReportId(model_.lastReport()->id);
}

void SheetHost::followError() {
    const OptionalText& message = model_.errorMessage();
    if (!message) {
        if (alert_) alert_->closeForState();
        alert_ = nullptr;
        return;
    }
    // A new message while the alert is open changes its text and offers in place, so alerts do not
    // stack. Before the first appearance the message just stays in the model.
    if (!alert_) {
        if (!appeared_) return;
        alert_ = new ErrorAlert(&window_, qt(*message), [this] { model_.setErrorMessage(std::nullopt); });
        alert_->present();
    }
    alert_->setMessage(qt(*message));
    // The records of moves that wait for a disk land, said not to be settled, when the user stops
    // waiting for it: offered beside the message that says they wait, never beside another one.
    std::vector<ErrorAlert::Offer> offers;
    const auto& waiting = model_.waitingTrashes();
    // Two waiting entries give two offers, each naming its own path so that they can be told
    // apart; a single one needs no path. The callback copies the path, since the loop's reference
    // points into the model's list, which may have changed by the time the offer is chosen.
    if (model_.sayingWhatWaits())
        for (const JournalRecovery::WaitingTrash& trash : waiting)
            offers.push_back({qt(waiting.size() == 1
                                     ? L("Stop waiting for this disk")
                                     : L("Stop waiting for the disk of %@", abbreviatingHome(trash.trash))),
                              [this, path = trash.trash] { model_.stopWaitingFor(path); }});
    alert_->setOffers(std::move(offers));
}

void SheetHost::setShowOnboarding(bool show) {
    if (!show) {
        if (onboarding_) onboarding_->closeForState();
        onboarding_ = nullptr;
        return;
    }
    if (onboarding_) return;
    // Only `started` stores the onboarding as done. Dismissing just closes the sheet, so the
    // stored setting does not keep it from opening at the next run.
    onboarding_ = new OnboardingSheet(
        model_, &window_,
        {.started =
             [this] {
                 StoredSettings::shared().setOnboarded();
                 setShowOnboarding(false);
             },
         .dismissed = [this] { setShowOnboarding(false); },
         .openSettings =
             [] { QDesktopServices::openUrl(QUrl(qt(Permissions::fullDiskAccessSettingsURL()))); }});
    onboarding_->present();
}

} // namespace pelx
