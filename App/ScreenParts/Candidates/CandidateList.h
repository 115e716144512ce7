#pragma once

#include <QListView>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenParts/Candidates/CandidateDelegate.h"
#include "ScreenParts/Candidates/CandidateListModel.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

/// A sectioned list of cleanup candidates in the inset style (`CandidateListModel` drawn by
/// `CandidateDelegate`). Checkboxes go through the model's cleanup selection and follow it;
/// the details button opens a row's explanation; a right click offers the file actions of the
/// row's path. Rows keep their open explanation across new contents while their path is listed.
/// Main thread.
class CandidateList : public QListView {
    Q_OBJECT
public:
    CandidateList(const ScreenContext& context, const QString& objectName, QWidget* parent = nullptr);

    void setSections(const std::vector<CandidateSection>& sections);
    [[nodiscard]] const CandidateListModel& rows() const { return *rows_; }

    /// Where the checkbox and the details button of `path`'s row are, in viewport coordinates
    /// (empty when the path is not listed).
    [[nodiscard]] QRect checkboxRect(const std::string& path) const;
    [[nodiscard]] QRect detailsRect(const std::string& path) const;
    /// Where the parts of `path`'s row lie, in viewport coordinates, and its title and folder as
    /// drawn (all empty when the path is not listed).
    [[nodiscard]] CandidateDelegate::Geometry rowGeometry(const std::string& path) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Opens or closes a row's explanation with a short spring.
    void flipDetails(const QModelIndex& index);
    [[nodiscard]] double revealed(const std::string& path) const;
    void openEditors();
    void showMenu(const QPoint& at);
    /// The candidate row under `at` and whether `at` is on its checkbox or details button.
    struct Control {
        QModelIndex index;
        bool checkbox = false;
        bool details = false;
    };
    [[nodiscard]] Control controlAt(const QPoint& at) const;

    ScreenContext context_;
    CandidateListModel* rows_;
    CandidateDelegate* delegate_;
    std::set<std::string> running_;
    /// Rows whose explanation is springing open or shut, and how far it is open.
    std::map<std::string, double> springing_;
};

} // namespace pelx
