#pragma once

#include <QWidget>

class QPushButton;

namespace pelx {

class AppModel;
class ContentSlot;

/// The second card of the history screen: the watched folders, each with its number of
/// measurements, a sparkline and change once measured twice, its newest size and a button that
/// stops watching it; "Measure Now" measures them all, "Add Folder…" asks for one with a
/// window-modal folder chooser. Rebuilt when the watched list or the folder samples change.
/// Main thread.
class HistoryWatchedCard : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWatchedCard(AppModel& model, QWidget* parent = nullptr);

private:
    void rebuild();
    [[nodiscard]] QWidget* row(const std::string& path) const;
    void chooseFolder();

    AppModel& model_;
    ContentSlot* rows_;
    QPushButton* measure_;
};

} // namespace pelx
