#pragma once

#include "Actions/Workflow.h"
#include "ScreenParts/ScreenColumn.h"

class QGridLayout;

namespace pelx {

class AppModel;
class ContentSlot;

/// The actions screen: a card per action (built-in ones first; saved ones also offer "Edit…" and
/// "Delete"), each with its steps and "Run", "New Action…" and the editor sheet that saves
/// through the model, and the log of the running or last run. "Run" is disabled on every card
/// while an action runs. Main thread.
class ActionsScreen : public ScreenColumn {
    Q_OBJECT
public:
    explicit ActionsScreen(AppModel& model, QWidget* parent = nullptr);

    /// Cards are laid in as many columns of at least this width as fit.
    static constexpr int minimumCardWidth = 330;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildCards();
    void rebuildLog();
    [[nodiscard]] QWidget* card(const Workflow& workflow);
    void edit(const Workflow& workflow);
    void remove(const Workflow& workflow);
    [[nodiscard]] int columnsForWidth() const;

    AppModel& model_;
    ContentSlot* cards_;
    ContentSlot* log_;
    int columns_ = 0;
    bool editing_ = false;
};

} // namespace pelx
