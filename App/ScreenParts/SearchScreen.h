#pragma once

#include <QWidget>

#include <cstddef>
#include <optional>

#include "ScreenParts/ScreenContext.h"
#include "ScreenParts/SearchPage.h"

namespace pelx {

class TaskPhase;

/// The base of the screens that search the scanned tree for groups (duplicates, similar images).
/// Without a scan: an empty state that scans the home folder. With one: a `SearchPage` with the
/// screen's picker, the search button (the find title before the first result, then "Search
/// Again", disabled while the search runs), the result's summary, the progress line with Cancel
/// while the search runs, and the content: the screen's list of a result with groups, "none
/// found" for a result without, nothing while a first search runs, or the empty state that
/// starts a search. Everything shown follows the model's signals; a new result makes the content
/// anew; a change of the basket refreshes the list's selection. Main thread.
class SearchScreen : public QWidget {
    Q_OBJECT
protected:
    /// The model's side of one search, and the texts of its states: keys for `L`, marked with
    /// `textKey` and looked up when shown, so a change of locale reaches the next state built.
    struct Search {
        const TaskPhase& (AppModel::*phase)() const;
        void (AppModel::*find)();
        void (AppModel::*resultChanged)();
        void (AppModel::*phaseChanged)();
        void (AppModel::*progressChanged)();
        const char* findName;   ///< the search button's objectName
        const char* symbol;     ///< of the no-scan state and of the state that starts a search
        const char* noScanText; ///< the no-scan state's message
        const char* findTitle;  ///< the search button's before the first result, and the start state's
        const char* startTitle;
        const char* startText;
        const char* noneTitle; ///< a result without groups
    };

    /// The screen calls `showScan` at the end of its own constructor, once its hooks can run.
    SearchScreen(const ScreenContext& context, const Search& search, QWidget* parent);

    /// Builds the no-scan state or the search page when the scan comes or goes.
    void showScan();
    /// Shows the picker's value, the search button and the summary anew.
    void showHeader();

    /// The picker at the head of the bar, made with each search page.
    [[nodiscard]] virtual QWidget* makePicker() = 0;
    /// Shows the model's value in the picker.
    virtual void showPicker() = 0;
    /// The number of groups of the model's result; absent without a result.
    [[nodiscard]] virtual std::optional<size_t> groupCount() const = 0;
    /// The summary of the model's result (asked only with one).
    [[nodiscard]] virtual QString summary() const = 0;
    /// The progress line of the running search (asked only while it runs).
    [[nodiscard]] virtual SearchProgress progress() const = 0;
    virtual void cancel() = 0;
    /// The list of a result with groups; the page takes it.
    [[nodiscard]] virtual QWidget* makeList() = 0;
    /// The message of a result without groups.
    [[nodiscard]] virtual QString noneText() const = 0;
    /// Shows the basket's selection in the list, if one is shown.
    virtual void refreshSelection() = 0;

    ScreenContext context_;
    AppModel& model_;

private:
    [[nodiscard]] bool running() const;
    void showProgress();
    /// Makes the content anew: the list of a new result, or the empty state of the phase.
    void showResult();

    const Search search_;
    QWidget* frame_ = nullptr; // the no-scan state or the search page
    SearchPage* page_ = nullptr;
};

} // namespace pelx
