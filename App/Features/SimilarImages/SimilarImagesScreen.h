#pragma once

#include <QPointer>

#include "ScreenParts/SearchScreen.h"

class QComboBox;

namespace pelx {

class SimilarGroupList;

/// The screen of the similar-images section, on the search screen's skeleton: the method picker
/// ("similar.method": fast or thorough), the search button ("similar.find"), and as the result
/// the lazily built group cards ("similar.list", at most 200) or "No similar images found".
/// Selection goes through the model's `toggleSimilar`, which refuses the last image of a group.
/// Main thread.
class SimilarImagesScreen : public SearchScreen {
    Q_OBJECT
public:
    SimilarImagesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    /// The group list while a result with groups is shown, else null.
    [[nodiscard]] SimilarGroupList* list() const;

private:
    QWidget* makePicker() override;
    void showPicker() override;
    [[nodiscard]] std::optional<size_t> groupCount() const override;
    [[nodiscard]] QString summary() const override;
    [[nodiscard]] SearchProgress progress() const override;
    void cancel() override;
    [[nodiscard]] QWidget* makeList() override;
    [[nodiscard]] QString noneText() const override;
    void refreshSelection() override;
    void showFallback();

    // Each goes with the page or the content that holds it.
    QPointer<QComboBox> method_;
    QPointer<SimilarGroupList> list_;
};

} // namespace pelx
