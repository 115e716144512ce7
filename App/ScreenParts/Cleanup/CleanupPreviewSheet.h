#pragma once

#include <memory>
#include <set>
#include <string>

#include "DesignSystem/Components/FileMenu.h"
#include "Model/PreviewRequest.h"
#include "ScreenParts/ModelSheet.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace pelx {

class AppModel;
class CleanupPreviewListModel;
class ProminentButton;

/// The one place where a removal is confirmed: the exact items of a pending request grouped by
/// risk, what they weigh, the items the user leaves out, and the confirmations the plan's risk
/// and mode require. Confirming hands the model the request, the plan as shown (the request's
/// items minus the ones left out) and the acknowledgement; Cancel, Escape and closing the window
/// all cancel the request through the model. Return confirms nothing: no button of this sheet
/// is a default button. Made fresh for each request. Main thread.
class CleanupPreviewSheet : public ModelSheet {
    Q_OBJECT
public:
    CleanupPreviewSheet(PreviewRequest request, AppModel& model, FileActions files, QWidget* window);

    [[nodiscard]] const std::string& requestId() const { return request_.id; }
    /// The plan as currently shown and confirmed.
    [[nodiscard]] const CleanupPlan& plan() const { return reduced_ ? *reduced_ : request_.plan; }

private:
    QWidget* makeHeader();
    QWidget* makeFooter();
    void exclude(int row);
    /// Rebuilds every part that follows the shown plan.
    void showPlan();
    void showHeaderFigures();
    void followConfirmationRule();
    void confirm();
    void showContextMenu(const QPoint& position);

    AppModel& model_;
    const PreviewRequest request_;
    const FileActions files_;
    std::set<std::string> excluded_;
    /// The request's plan less the excluded items; null while nothing is excluded. On the heap, so
    /// the list, which reads it in place, keeps its address when it is handed over.
    std::unique_ptr<const CleanupPlan> reduced_;

    QVBoxLayout* header_ = nullptr; ///< the header's stack; the tile row is its last item
    QWidget* tileRow_ = nullptr;
    CleanupPreviewListModel* rows_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* banner_ = nullptr;
    QVBoxLayout* bannerSlot_ = nullptr;
    QCheckBox* acknowledge_ = nullptr;
    QLineEdit* typed_ = nullptr;
    ProminentButton* confirm_ = nullptr;
};

} // namespace pelx
