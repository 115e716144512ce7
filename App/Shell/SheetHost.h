#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "DesignSystem/Components/FileMenu.h"

namespace pelx {

class AppModel;
class CleanupPreviewSheet;
class CleanupResultsSheet;
class ErrorAlert;
class ModelSheet;

/// Everything the main window shows over its content, each following its state: the cleanup
/// preview sheet while the model holds a request (one sheet per request id), the results sheet
/// while `showResults` is set (for the last report), the onboarding sheet, the one error alert
/// while `errorMessage` is present (any close clears it), and the cleaning overlay. A sheet the
/// user closes tells its state once; a sheet whose state goes away is closed without calling
/// back. At the window's first appearance of the run, and only then, it opens the onboarding
/// (unless done or skipped at launch), starts the launch scan and applies the launch window
/// size. It also answers the application's own links ("pelxclean:"), such as the
/// read-permission page, inside the window, so opening them launches nothing outside.
/// Owned by the window. Main thread.
class SheetHost : public QObject {
    Q_OBJECT
public:
    SheetHost(AppModel& model, QWidget& window, FileActions files);
    ~SheetHost() override;

public slots:
    /// Shows the page of one of the application's own links; other links do nothing.
    void openLink(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followPreview();
    void followResults();
    void followLastReport();
    void followError();
    void setShowOnboarding(bool show);
    void firstAppearance();
    void applyLaunchWindowSize();

    AppModel& model_;
    QWidget& window_;
    const FileActions files_;
    bool appeared_ = false;
    QPointer<CleanupPreviewSheet> preview_;
    QPointer<ModelSheet> results_;
    QPointer<CleanupResultsSheet> resultsContent_;
    QPointer<ModelSheet> onboarding_;
    QPointer<ErrorAlert> alert_;
    QPointer<ModelSheet> help_;
};

} // namespace pelx
