#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Actions/Workflow.h"
#include "Platform/Process/UserFolders.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pelx {

/// The sheet in which an action is named and its steps composed from a fixed palette, removed and
/// dragged into a new order. "Save" validates the action and either shows why it cannot run or
/// hands it to `done`; "Cancel", Escape and closing hand back nothing. The editor stores nothing
/// itself; the id and built-in flag pass through unchanged. Window-modal, opened with open(),
/// deleted when closed. Main thread.
class WorkflowEditor : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<Workflow>)>;

    /// One entry of the "Add Step" menu: its English title (the lookup key) and the step it adds.
    struct Template {
        const char* title;
        WorkflowStep step;
    };
    /// The nine templates in menu order. The two scan templates scan `home`, the process's own
    /// home folder whatever home the model was given at launch (`AppModel::ownHome`), and its
    /// downloads folder from `folders` (`AppModel::ownUserFolders`), "Downloads" under it while
    /// they are not read or the folder is switched off. Pure.
    [[nodiscard]] static std::vector<Template> palette(const std::string& home,
                                                       const std::optional<platform::UserFolders>& folders);

    /// The message shown for a failed validation of `workflow`, nothing when it is valid.
    [[nodiscard]] static std::optional<std::string> validationMessage(const Workflow& workflow);

    /// `palette` fills the "Add Step" menu.
    WorkflowEditor(Workflow workflow, const std::vector<Template>& palette, Done done, QWidget* parent);

    [[nodiscard]] const Workflow& workflow() const { return workflow_; }

    void reject() override;

private:
    void save();
    void rebuildSteps();
    void takeOrderFromList();
    void finish(std::optional<Workflow> result);

    Workflow workflow_;
    Done done_;
    QLineEdit* name_;
    QListWidget* steps_;
    QWidget* error_;
    QLabel* errorText_;
    QPushButton* save_;
};

} // namespace pelx
