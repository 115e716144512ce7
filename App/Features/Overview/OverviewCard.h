#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pelx {

class AppModel;

/// One card of the overview: a `Card` (padding 16) around a stack (leading, spacing 12) that
/// starts with a section title, rebuilt from the model whenever what it shows changes (several
/// changes in one turn of the event loop rebuild once). A card with nothing to show is hidden.
/// Main thread.
class OverviewCard : public QWidget {
    Q_OBJECT
public:
    explicit OverviewCard(AppModel& model, QWidget* parent = nullptr);

protected:
    /// The card's content for the model as it is now, or null to hide the card. Called on
    /// `rebuild`.
    virtual QWidget* build() = 0;
    /// A stack (leading, spacing 12) under `title` and `subtitle`, for `build` to fill.
    [[nodiscard]] static QWidget* stack(const QString& title, const QString& subtitle, QVBoxLayout*& column);
    void scheduleRebuild();
    void rebuild();

    AppModel& model_;

private:
    QWidget* card_ = nullptr;
    bool pending_ = false;
    bool hidden_ = false;
};

} // namespace pelx
