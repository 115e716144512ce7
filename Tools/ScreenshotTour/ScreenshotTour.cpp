/*
 * Drives the application through a queue of steps and saves pictures of its windows as PNG files.
 * `start` fills the queue, `next` runs one step's action and starts the poll timer, and
 * `waitUntilSettled` waits for the model to fall quiet, takes the step's picture and calls `next`
 * again. Everything runs from the event loop, so the window keeps painting and results keep
 * arriving between steps. Failures are gathered in `failed_` and become the exit code when the
 * queue is empty.
 */
#include "ScreenshotTour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "Model/AppModel.h"

namespace pelx {

namespace {

// Both limits below count these ticks: 6 quiet ticks are 600 ms, and 3000 ticks are five minutes.
constexpr int tickMilliseconds = 100;
/// The model must stay quiet this long before a picture, so thumbnails and late results land.
constexpr int quietTicksNeeded = 6;
/// A load or a scan of the generated home takes seconds; past this the picture is taken anyway.
constexpr int maximumTicks = 3000;

/// True when every pixel has the same colour: nothing was painted.
bool isBlank(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return true;
    // RGB32 stores one opaque 32-bit value per pixel, which makes the cast of the scan line valid
    // and lets whole values be compared as colours.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

} // namespace

// The window is the QObject parent, so a tour made on the heap is deleted with it. The model is
// held by reference and must outlive the tour.
ScreenshotTour::ScreenshotTour(AppModel& model, QWidget& window, QString folder,
                               std::vector<AppSection> sections)
    : QObject(&window), model_(model), window_(window), folder_(std::move(folder)),
      sections_(std::move(sections)) {
    poll_.setInterval(tickMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &ScreenshotTour::waitUntilSettled);
}

void ScreenshotTour::start() {
    if (!QDir().mkpath(folder_)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(folder_));
        // The failure is only noted here; the steps are still queued, and `finish` reports it.
        failed_ = true;
    }
    // The order of the groups matters: these pictures show the sections before the scan, the
    // unprefixed ones show them after it, and the cleanup comes last because it moves files the
    // other pictures may show.
    addSectionPictures(QStringLiteral("before-"));
    steps_.push_back({[this] { model_.startScan(model_.home()); }, {}});
    addSectionPictures(QString());
    addApplicationPictures();
    addCleanupPictures();
    // The first step runs from the event loop, after `start` has returned.
    QTimer::singleShot(0, this, &ScreenshotTour::next);
}

void ScreenshotTour::addCleanupPictures() {
    // The cache candidates of the demo home go through the preview into the Trash.
    steps_.push_back({[this] {
                          model_.select(model_.caches());
                          model_.reviewBasket();
                      },
                      QStringLiteral("sheet-preview")});
    // Depends on the step before, whose review supplies the preview. Without one nothing is
    // confirmed, but the picture is still taken.
    steps_.push_back({[this] {
                          if (const OptionalPreview& request = model_.preview())
                              model_.confirm(*request, request->plan, true);
                      },
                      QStringLiteral("sheet-results")});
    // An empty picture name means the step only acts: the tour still waits for the model to
    // settle, then moves on without saving anything.
    steps_.push_back({[this] { model_.setShowResults(false); }, {}});
    if (std::find(sections_.begin(), sections_.end(), AppSection::history) == sections_.end()) return;
    // The same results again, from the history's list of runs.
    steps_.push_back({[this] { model_.setSection(AppSection::history); }, {}});
    steps_.push_back({[this] {
                          if (auto* details =
                                  window_.findChild<QAbstractButton*>(QStringLiteral("history.details")))
                              details->click();
                      },
                      QStringLiteral("history-details")});
    steps_.push_back({[this] {
                          for (QDialog* sheet :
                               window_.findChildren<QDialog*>(QStringLiteral("history.results")))
                              sheet->reject();
                      },
                      {}});
}

void ScreenshotTour::addApplicationPictures() {
    if (std::find(sections_.begin(), sections_.end(), AppSection::applications) == sections_.end()) return;
    // The largest application the user removes by selecting it, then the largest its installer
    // removes (its removal command beside the button).
    const auto selectLargest = [this](bool removableFile) {
        // The list is read when the step runs, not when it is queued, because the applications may
        // not be loaded yet. An unknown size counts as 0 and a tie keeps the earlier one: sizes 5,
        // unknown, 9, 9 pick the first 9. With no match the selection stays as it was.
        std::optional<InstalledApp> largest;
        for (const InstalledApp& app : model_.apps())
            if (app.isRemovableFile() == removableFile &&
                (!largest || app.sizeOnDisk().value_or(0) > largest->sizeOnDisk().value_or(0)))
                largest = app;
        if (largest) model_.setSelectedApp(largest->path);
    };
    steps_.push_back({[this, selectLargest] {
                          model_.setSection(AppSection::applications);
                          selectLargest(true);
                      },
                      QStringLiteral("applications-detail")});
    // Relies on the previous step having already switched to the applications section.
    steps_.push_back({[selectLargest] { selectLargest(false); }, QStringLiteral("applications-removal")});
    // A program whose folder may hold other programs: named in the detail, never selected.
    steps_.push_back({[this] {
                          // The return ends the step at the first match, so only one application
                          // is selected.
                          for (const InstalledApp& app : model_.apps())
                              if (!app.programFolder.empty()) return model_.setSelectedApp(app.path);
                      },
                      QStringLiteral("applications-shared-folder")});
    steps_.push_back({[this] {
                          // The screen's own tab button, as a click would choose it.
                          if (auto* leftovers =
                                  window_.findChild<QAbstractButton*>(QStringLiteral("apps.tab.1")))
                              leftovers->click();
                          model_.loadLeftovers();
                      },
                      QStringLiteral("applications-leftovers")});
}

void ScreenshotTour::addSectionPictures(const QString& prefix) {
    for (const AppSection section : sections_) {
        // The number is the section's place in the full list, not in `sections_`, so a file keeps
        // its name when fewer sections are toured. The third section gets 03, and "before-03"
        // ahead of the scan.
        const auto index = std::find(AppSections::all().begin(), AppSections::all().end(), section) -
                           AppSections::all().begin();
        const QString stem =
            prefix + QStringLiteral("%1-%2")
                         .arg(index + 1, 2, 10, QLatin1Char('0'))
                         .arg(QString::fromStdString(std::string(AppSections::rawValue(section))));
        steps_.push_back({[this, section] { model_.setSection(section); }, stem});
    }
}

void ScreenshotTour::next() {
    if (steps_.empty()) {
        finish();
        return;
    }
    // The step leaves the queue before it acts, so the queue already begins with the following
    // step while the action runs.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.act();
    pendingPicture_ = step.picture;
    // Both counters restart after the action, so quiet time from the previous step is not credited
    // to this one.
    waitedTicks_ = 0;
    quietTicks_ = 0;
    poll_.start();
}

// Background work that changes what a picture shows has to be listed here, or the tour may take
// the picture before that work ends.
bool ScreenshotTour::modelBusy() const {
    for (const TaskPhase* phase : {&model_.scanPhase(), &model_.duplicatePhase(), &model_.similarPhase(),
                                   &model_.cachesPhase(), &model_.developerPhase(), &model_.downloadsPhase(),
                                   &model_.trashPhase(), &model_.appsPhase(), &model_.leftoversPhase()})
        if (phase->isRunning()) return true;
    return model_.cleaning();
}

void ScreenshotTour::waitUntilSettled() {
    ++waitedTicks_;
    // One busy tick throws away the quiet time gathered so far: after four quiet ticks and a busy
    // one, six more are needed. A step that starts no work still waits those six.
    quietTicks_ = modelBusy() ? 0 : quietTicks_ + 1;
    if (quietTicks_ < quietTicksNeeded && waitedTicks_ < maximumTicks) return;
    // `next` starts the timer again if a step is left; after the last one it stays stopped.
    poll_.stop();
    if (!pendingPicture_.isEmpty()) takePictures(pendingPicture_);
    next();
}

void ScreenshotTour::takePictures(const QString& stem) {
    // A failed picture does not end the tour, so one run reports as many problems as it can.
    if (!write(window_.grab().toImage(), stem + QStringLiteral(".png"))) failed_ = true;
    // Sheets and panels are windows of their own: picture each one shown.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The main window is already saved under the plain stem, and tooltips and popups are
        // passing decoration.
        if (top == &window_ || !top->isVisible() || top->windowType() == Qt::ToolTip ||
            top->windowType() == Qt::Popup)
            continue;
        const QString name = top->objectName().isEmpty() ? QStringLiteral("window") : top->objectName();
        if (!write(top->grab().toImage(), stem + QLatin1Char('-') + name + QStringLiteral(".png")))
            failed_ = true;
    }
}

bool ScreenshotTour::write(const QImage& image, const QString& name) {
    const QString path = QDir(folder_).filePath(name);
    // A blank image is treated as a failure and not saved, so a file already at that path stays
    // untouched.
    if (isBlank(image)) {
        std::fprintf(stderr, "screenshots: %s is blank\n", qPrintable(path));
        return false;
    }
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Saved paths go to standard output and problems to standard error, so the output can be read
    // as a list of pictures.
    std::printf("%s\n", qPrintable(path));
    return true;
}

void ScreenshotTour::finish() {
    std::fflush(stdout);
    // This ends the event loop, and exec returns the code: 1 if anything failed along the way,
    // else 0.
    QApplication::exit(failed_ ? 1 : 0);
}

} // namespace pelx
