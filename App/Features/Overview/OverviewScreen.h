#pragma once

#include <QScrollArea>

#include "ScreenParts/ScreenContext.h"

namespace pelx {

/// The "Overview" section: in one scrolling column at most 1100 points wide, the Full Disk
/// Access banner (only without access), the volumes, the scan buttons with the last scan's
/// summary, the breakdown by file category and the recommendations. Each time it is shown, and
/// when onboarding finishes while it is shown, it loads the caches, developer data, downloads
/// and Trash lists (each only if never loaded) once onboarding is done or skipped. Main thread.
class OverviewScreen : public QScrollArea {
    Q_OBJECT
public:
    explicit OverviewScreen(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadLists();

    ScreenContext context_;
};

} // namespace pelx
