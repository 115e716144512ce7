#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "CleanupPlanner/CleanupItem.h"
#include "Model/TaskPhase.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace pelx {

class AppModel;

/// The head of a candidate list: its title and subtitle, a small progress indicator while the
/// list loads, the total allocated size and the count of `items`, a "Select" menu ("All
/// Low-Risk Items" selects the low-risk items of this list, "None" removes all of this list's
/// paths from the cleanup selection; never disabled) and the measure-again button (disabled
/// while loading), which calls `refresh`. Main thread.
class CandidateHeader : public QWidget {
    Q_OBJECT
public:
    CandidateHeader(AppModel& model, const QString& title, const QString& subtitle,
                    std::function<void()> refresh, QWidget* parent = nullptr);

    /// Exactly the items the list shows, in its order.
    void setItems(std::vector<CleanupItem> items);
    void setPhase(const TaskPhase& phase);

private:
    void selectLowRisk();
    void selectNone();

    AppModel& model_;
    std::vector<CleanupItem> items_;
    QProgressBar* progress_;
    QLabel* total_;
    QLabel* count_;
    QToolButton* refresh_;
};

} // namespace pelx
