#pragma once

#include <string>

#include "ScreenParts/ScreenColumn.h"

namespace pelx {

class AppModel;
class TextLabel;

/// The storage history screen: a notice when the history cannot be written (also once found so), the
/// used-space card, the watched-folders card and the cleanup-history card, whose "Details" opens a run in the
/// screen's own results sheet. Showing it refreshes the environment in the background, which may record a
/// sample. Main thread.
class HistoryScreen : public ScreenColumn {
    Q_OBJECT
public:
    explicit HistoryScreen(AppModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Opens the details sheet of run `id`; its records are read there.
    void openReport(const std::string& id);
    /// The notice says why the history cannot be written, or hides.
    void showRefusal();

    AppModel& model_;
    TextLabel* refusal_;
    QWidget* refusalCard_;
};

} // namespace pelx
