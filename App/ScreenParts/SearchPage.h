#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace pelx {

class ProgressLine;
class TextLine;

/// What the progress line of a running search shows.
struct SearchProgress {
    QString title;
    QString detail;
    std::optional<double> fraction; ///< absent: indeterminate
};

/// The frame of a screen whose content comes from a long search (duplicates, similar images):
/// a header bar with the screen's option picker, the prominent search button and a summary,
/// a divider, the progress line with Cancel while the search runs, and the content below.
/// The screen sets each part from the model; the page keeps no state of the search. Main
/// thread.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    /// `picker` goes first in the bar; the button is named `findName` and runs `find`.
    SearchPage(QWidget* picker, const char* findName, std::function<void()> find, QWidget* parent = nullptr);

    void setFindTitle(const QString& title);
    void setFindEnabled(bool enabled);
    /// The summary at the bar's end; absent hides it.
    void setSummary(const std::optional<QString>& summary);
    /// The progress line; absent removes it. Cancel runs `cancel`.
    void setProgress(const std::optional<SearchProgress>& progress, const std::function<void()>& cancel);
    /// Replaces the content (the page takes ownership; null leaves the room empty).
    void setContent(QWidget* content);

private:
    QPushButton* find_;
    TextLine* summary_;
    QVBoxLayout* body_;
    QWidget* progressBox_ = nullptr; // the progress line inset by 12
    ProgressLine* progress_ = nullptr;
    QString progressTitle_;
    QWidget* content_ = nullptr;
};

} // namespace pelx
