#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

#include "Model/AppSection.h"

class QWidget;

namespace pelx {

class AppModel;

/// Walks the main window through its sections and writes a picture of each into a folder, so a
/// person can look at every screen without clicking through them (scripts/screenshots). The
/// sections are pictured once before a scan of the home folder and once after it, then the
/// application detail and the leftovers tab when the applications section is pictured, then the
/// cleanup preview of the cache candidates and the results of confirming it (the demo home's
/// caches go to its Trash), and those results opened from the history when it is pictured. Each
/// picture waits until the model runs no load and no cleanup (or a minute passes) and the screen
/// has settled; sheets shown over the window are pictured too. A picture that is empty or of one
/// colour fails the tour. Quits the application when done: exit code 0 when every picture was
/// written, 1 when not. Main thread.
class ScreenshotTour : public QObject {
public:
    ScreenshotTour(AppModel& model, QWidget& window, QString folder, std::vector<AppSection> sections);

    /// Starts the tour once the event loop runs.
    void start();

private:
    struct Step {
        std::function<void()> act;
        QString picture; ///< file name stem; empty for a step that takes no picture
    };

    void addSectionPictures(const QString& prefix);
    /// The applications section with its largest application chosen, then its leftovers tab
    /// after a search.
    void addApplicationPictures();
    /// The cleanup preview of the cache candidates, then the results of confirming it, then
    /// the same results from the history's "Details".
    void addCleanupPictures();
    void next();
    void waitUntilSettled();
    [[nodiscard]] bool modelBusy() const;
    void takePictures(const QString& stem);
    bool write(const QImage& image, const QString& name);
    void finish();

    AppModel& model_;
    QWidget& window_;
    QString folder_;
    std::vector<AppSection> sections_;
    std::deque<Step> steps_;
    QTimer poll_;
    int waitedTicks_ = 0;
    int quietTicks_ = 0;
    QString pendingPicture_;
    bool failed_ = false;
};

} // namespace pelx
