#pragma once

#include "ScreenParts/Candidates/CandidateScreen.h"

namespace pelx {

/// The "Developer" section: developer-catalog candidates grouped by the tool that owns them,
/// the build folders of the last scan, and the locations only reported with guidance, under a
/// candidate header whose items are the candidates and build folders (never the reported
/// locations); "No developer data found" once a load found nothing at all. Showing it loads the
/// developer data unless it was loaded already; it never starts a scan. Main thread.
class DeveloperScreen : public CandidateScreen {
    Q_OBJECT
public:
    DeveloperScreen(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void rebuild() override;
};

} // namespace pelx
