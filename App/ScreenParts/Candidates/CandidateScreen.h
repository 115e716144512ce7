#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "ScreenParts/ScreenContext.h"

class QStackedLayout;

namespace pelx {

class CandidateHeader;
class CandidateList;

/// The shape every candidate screen shares: a `CandidateHeader`, a divider, then either the
/// sectioned list or an empty state. Subclasses bind the model's properties, call
/// `scheduleRebuild` from their notifications (several in one turn of the event loop rebuild
/// once) and fill the header and the list in `rebuild`. Main thread.
class CandidateScreen : public QWidget {
    Q_OBJECT
public:
    /// What the empty state says.
    struct Empty {
        std::string symbol;
        std::string title;
        std::string message;

        friend bool operator==(const Empty&, const Empty&) = default;
    };

protected:
    CandidateScreen(const ScreenContext& context, const QString& title, const QString& subtitle,
                    std::function<void()> refresh, const QString& listName, QWidget* parent);

    /// Shows the list, or the empty state when `empty` is given, with a button titled
    /// `actionTitle` that runs the empty action when that title is not empty.
    void showContent(const std::optional<Empty>& empty, const std::string& actionTitle = {});
    /// What the empty state's button runs.
    void setEmptyAction(std::function<void()> action) { emptyAction_ = std::move(action); }
    void scheduleRebuild();
    virtual void rebuild() = 0;

    [[nodiscard]] AppModel& model() const { return context_.model; }
    [[nodiscard]] CandidateHeader& header() const { return *header_; }
    [[nodiscard]] CandidateList& list() const { return *list_; }
    /// Where a screen puts a bar between the header and the divider.
    void insertBar(QWidget* bar);

private:
    ScreenContext context_;
    CandidateHeader* header_;
    CandidateList* list_;
    QStackedLayout* content_;
    QWidget* empty_ = nullptr;
    std::optional<Empty> shownEmpty_;
    std::string shownAction_;
    std::function<void()> emptyAction_;
    bool rebuildPending_ = false;
};

} // namespace pelx
