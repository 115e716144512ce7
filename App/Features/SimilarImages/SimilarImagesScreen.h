#pragma once

#include <QWidget>

#include "ScreenParts/ScreenContext.h"

class QComboBox;

namespace pelx {

class SearchPage;
class SimilarGroupList;

/// The screen of the similar-images section. Without a scan: an empty state that scans the
/// home folder. With one: the method picker ("similar.method": fast or thorough), the search
/// button ("similar.find"), the summary, the progress line while the search runs, and the
/// result: the lazily built group cards ("similar.list", at most 200), "No similar images
/// found", or the empty state that starts a search. Selection goes through the model's
/// `toggleSimilar`, which refuses the last image of a group. Main thread.
class SimilarImagesScreen : public QWidget {
    Q_OBJECT
public:
    SimilarImagesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    /// The group list while a result with groups is shown, else null.
    [[nodiscard]] SimilarGroupList* list() const { return list_; }

private:
    void showScan();
    void showHeader();
    void showProgress();
    /// Makes the content anew: the cards of a new result, or the empty state of the phase.
    void showResult();
    void showFallback();

    ScreenContext context_;
    AppModel& model_;
    QWidget* frame_ = nullptr; // the no-scan state or the search page
    SearchPage* page_ = nullptr;
    QComboBox* method_ = nullptr;
    SimilarGroupList* list_ = nullptr;
};

} // namespace pelx
