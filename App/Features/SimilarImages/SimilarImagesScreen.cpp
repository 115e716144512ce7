#include "Features/SimilarImages/SimilarImagesScreen.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "DesignSystem/Components/EmptyState.h"
#include "Features/SimilarImages/SimilarGroupList.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/SearchPage.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

SimilarImagesScreen::SimilarImagesScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context), model_(context.model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&model_, &AppModel::scanChanged, this, &SimilarImagesScreen::showScan);
    connect(&model_, &AppModel::similarChanged, this, [this] {
        showHeader();
        showResult();
    });
    connect(&model_, &AppModel::similarPhaseChanged, this, [this] {
        showHeader();
        showProgress();
        if (!model_.similar()) showResult(); // a result is shown whatever the phase
    });
    connect(&model_, &AppModel::similarProgressChanged, this, &SimilarImagesScreen::showProgress);
    connect(&model_, &AppModel::similarModeChanged, this, [this] {
        showHeader();
        showFallback();
    });
    connect(&model_, &AppModel::basketChanged, this, [this] {
        if (list_ != nullptr) list_->refreshSelection();
    });
    showScan();
}

void SimilarImagesScreen::showScan() {
    const bool scanned = model_.scan().has_value();
    if (frame_ != nullptr && (page_ != nullptr) == scanned) return;
    delete frame_;
    page_ = nullptr;
    method_ = nullptr;
    list_ = nullptr;
    if (!scanned) {
        frame_ = new EmptyState(
            "photo.on.rectangle.angled", qt(L("No scan yet")),
            qt(L("Scan a folder that contains pictures first.")), qt(L("Scan Home Folder")),
            [this] { model_.startScan(model_.home()); }, this);
        layout()->addWidget(frame_);
        return;
    }
    method_ = new QComboBox;
    method_->setObjectName("similar.method");
    method_->setAccessibleName(qt(L("Method")));
    method_->setFixedWidth(300);
    method_->setToolTip(
        qt(L("Fast compares image structure, then confirms with Vision. Thorough compares every pair "
             "with Vision and is limited to 3,000 images.")));
    method_->addItem(qt(L("Fast")), int(SimilarMode::fast));
    method_->addItem(qt(L("Thorough (finds crops)")), int(SimilarMode::thorough));
    connect(method_, &QComboBox::activated, this,
            [this](int index) { model_.setSimilarMode(SimilarMode(method_->itemData(index).toInt())); });
    page_ = new SearchPage(
        method_, "similar.find", [this] { model_.findSimilar(); }, this);
    frame_ = page_;
    layout()->addWidget(frame_);
    showHeader();
    showProgress();
    showResult();
}

void SimilarImagesScreen::showHeader() {
    if (page_ == nullptr) return;
    method_->setCurrentIndex(method_->findData(int(model_.similarMode())));
    const OptionalSimilar& result = model_.similar();
    page_->setFindTitle(qt(result ? L("Search Again") : L("Find Similar Images")));
    page_->setFindEnabled(!model_.similarPhase().isRunning());
    // Each count takes its own plural form.
    page_->setSummary(result ? std::optional(qt(Ln("%@ images examined", result->imagesExamined,
                                                   ByteFormat::count(result->imagesExamined)) +
                                                " · " +
                                                Ln("%@ groups", int64_t(result->groups.size()),
                                                   ByteFormat::count(int64_t(result->groups.size())))))
                             : std::nullopt);
}

void SimilarImagesScreen::showProgress() {
    if (page_ == nullptr) return;
    if (!model_.similarPhase().isRunning()) {
        page_->setProgress(std::nullopt, {});
        return;
    }
    const SimilarProgress& progress = model_.similarProgress();
    SearchProgress shown;
    shown.title = qt(progress.stage == "fingerprint" ? L("Reading images…") : L("Comparing images…"));
    shown.detail = qt(L("%@ of %@", ByteFormat::count(progress.done), ByteFormat::count(progress.total)));
    if (progress.total > 0) shown.fraction = double(progress.done) / double(progress.total);
    page_->setProgress(shown, [this] {
        if (const SimilarFinderRef& finder = model_.similarFinder()) finder->cancel();
    });
}

void SimilarImagesScreen::showResult() {
    if (page_ == nullptr) return;
    const OptionalSimilar& result = model_.similar();
    list_ = nullptr;
    if (result && !result->groups.empty()) {
        list_ = new SimilarGroupList(context_, *result);
        page_->setContent(list_);
        showFallback();
    } else if (result) {
        page_->setContent(new EmptyState("checkmark.seal", qt(L("No similar images found")),
                                         qt(Ln("%@ images were examined on this Mac.", result->imagesExamined,
                                               ByteFormat::count(result->imagesExamined)))));
    } else if (model_.similarPhase().isRunning()) {
        page_->setContent(nullptr);
    } else {
        page_->setContent(new EmptyState("photo.on.rectangle.angled", qt(L("Find near-duplicate pictures")),
                                         qt(L("Resized, recompressed or lightly edited copies are grouped "
                                              "using image fingerprints computed on "
                                              "this Mac with Vision. Photo libraries are not opened.")),
                                         qt(L("Find Similar Images")), [this] { model_.findSimilar(); }));
    }
}

void SimilarImagesScreen::showFallback() {
    // The result records the method that ran; asking for thorough and getting fast means the
    // search fell back above 3,000 images.
    if (list_ != nullptr)
        list_->setFallbackShown(model_.similarMode() == SimilarMode::thorough &&
                                model_.similar()->mode != SimilarMode::thorough);
}

} // namespace pelx
