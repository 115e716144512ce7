/*
 * Fits the similar-images search into the shared search screen. The base class receives pointers
 * to the model's members together with the texts, and the overrides supply the picker, the counts,
 * the progress and the result list. Phase, result and progress are read from the model when asked
 * for, not copied here. The screen itself keeps two guarded pointers, to the picker and the list,
 * which turn null when those widgets are destroyed.
 */
#include "Features/SimilarImages/SimilarImagesScreen.h"

#include <QComboBox>

#include "Features/SimilarImages/SimilarGroupList.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

// The entries in braces are matched by position, so two swapped texts would still compile and
// appear in the wrong spots.
SimilarImagesScreen::SimilarImagesScreen(const ScreenContext& context, QWidget* parent)
    : SearchScreen(context,
                   {&AppModel::similarPhase, &AppModel::findSimilar, &AppModel::similarChanged,
                    &AppModel::similarPhaseChanged, &AppModel::similarProgressChanged, "similar.find",
                    "photo.on.rectangle.angled", textKey("Scan a folder that contains pictures first."),
                    textKey("Find Similar Images"), textKey("Find near-duplicate pictures"),
                    textKey("Resized, recompressed or lightly edited copies are grouped using image "
                            "fingerprints computed on this Mac with Vision. Photo libraries are not opened."),
                    textKey("No similar images found")},
                   parent) {
    // A new mode starts no search here, but it can change whether the fallback notice applies to
    // the result on show.
    connect(&model_, &AppModel::similarModeChanged, this, [this] {
        showHeader();
        showFallback();
    });
    // Called from this constructor because virtual calls made while the base class is being
    // constructed would not reach the overrides below.
    showScan();
}

SimilarGroupList* SimilarImagesScreen::list() const { return list_; }

QWidget* SimilarImagesScreen::makePicker() {
    method_ = new QComboBox;
    method_->setObjectName("similar.method");
    method_->setAccessibleName(qt(L("Method")));
    method_->setFixedWidth(300);
    method_->setToolTip(
        qt(L("Fast compares image structure, then confirms with Vision. Thorough compares every pair "
             "with Vision and is limited to 3,000 images.")));
    // The mode travels as item data, so the entries can be reordered without changing what they
    // select.
    method_->addItem(qt(L("Fast")), int(SimilarMode::fast));
    method_->addItem(qt(L("Thorough (finds crops)")), int(SimilarMode::thorough));
    // `activated` fires for a choice by the user and not for setCurrentIndex(), so showPicker()
    // does not write back to the model.
    connect(method_, &QComboBox::activated, this,
            [this](int index) { model_.setSimilarMode(SimilarMode(method_->itemData(index).toInt())); });
    return method_;
}

// makePicker() must have run, since `method_` is used unchecked.
void SimilarImagesScreen::showPicker() {
    method_->setCurrentIndex(method_->findData(int(model_.similarMode())));
}

// No value means there is no result; zero means a search finished and found no groups.
std::optional<size_t> SimilarImagesScreen::groupCount() const {
    const OptionalSimilar& result = model_.similar();
    return result ? std::optional(result->groups.size()) : std::nullopt;
}

// Needs a result, so call it only while groupCount() has a value.
QString SimilarImagesScreen::summary() const {
    const SimilarResult& result = *model_.similar();
    // Each count takes its own plural form.
    return qt(
        Ln("%@ images examined", result.imagesExamined, ByteFormat::count(result.imagesExamined)) + " · " +
        Ln("%@ groups", int64_t(result.groups.size()), ByteFormat::count(int64_t(result.groups.size()))));
}

SearchProgress SimilarImagesScreen::progress() const {
    const SimilarProgress& progress = model_.similarProgress();
    SearchProgress shown;
    // Any stage other than "fingerprint" is shown as comparing.
    shown.title = qt(progress.stage == "fingerprint" ? L("Reading images…") : L("Comparing images…"));
    shown.detail = qt(L("%@ of %@", ByteFormat::count(progress.done), ByteFormat::count(progress.total)));
    // With a total of zero the fraction is left as it was, which avoids dividing by zero; 150 of
    // 600 gives 0.25.
    if (progress.total > 0) shown.fraction = double(progress.done) / double(progress.total);
    return shown;
}

// Does nothing while the model has no finder.
void SimilarImagesScreen::cancel() {
    if (const SimilarFinderRef& finder = model_.similarFinder()) finder->cancel();
}

QWidget* SimilarImagesScreen::makeList() {
    // `list_` is set before showFallback(), which skips its work when there is no list. The model
    // must hold a result here.
    list_ = new SimilarGroupList(context_, *model_.similar());
    showFallback();
    return list_;
}

// Like summary(), this reads the result without checking that there is one.
QString SimilarImagesScreen::noneText() const {
    const SimilarResult& result = *model_.similar();
    return qt(Ln("%@ images were examined on this Mac.", result.imagesExamined,
                 ByteFormat::count(result.imagesExamined)));
}

void SimilarImagesScreen::refreshSelection() {
    if (list_ != nullptr) list_->refreshSelection();
}

void SimilarImagesScreen::showFallback() {
    // The result records the method that ran; asking for thorough and getting fast means the
    // search fell back above 3,000 images.
    if (list_ != nullptr)
        list_->setFallbackShown(model_.similarMode() == SimilarMode::thorough &&
                                model_.similar()->mode != SimilarMode::thorough);
}

} // namespace pelx
