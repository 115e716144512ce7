/*
 * Shows the folders the user watches, one row each, under a header with the buttons that measure
 * them and add one. The card keeps no list of its own: clicks go to the model, and the model's
 * signals bring the card back to rebuild every row from the model's paths and samples. Adding runs
 * through a folder chooser that reports its result later, and removing through a queued call, so
 * neither changes the rows directly.
 */
#include "Features/History/HistoryWatchedCard.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/SizeText.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/TextStyle.h"
#include "Features/History/HistorySeries.h"
#include "Features/History/Sparkline.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/WindowCommands.h"
#include "ScreenParts/ContentSlot.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {
HistoryWatchedCard::HistoryWatchedCard(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new ContentSlot),
      measure_(new QPushButton(qt(L("Measure Now")))) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(
        new SectionTitle(qt(L("Watched folders")),
                         qt(L("Folders measured on demand so you can compare their size over time."))),
        1, Qt::AlignTop);
    measure_->setObjectName(QStringLiteral("history.measureNow"));
    // Wired straight to the model; the new sizes come back through folderSamplesChanged, which
    // rebuilds the rows.
    connect(measure_, &QPushButton::clicked, &model_, &AppModel::measureWatched);
    header->addWidget(measure_, 0, Qt::AlignTop);
    auto* add = new QPushButton(qt(L("Add Folder…")));
    add->setObjectName(QStringLiteral("history.addFolder"));
    connect(add, &QPushButton::clicked, this, &HistoryWatchedCard::chooseFolder);
    // Asked once, while the card is built. When the model gives a reason why history cannot be
    // written, the button is disabled and the reason becomes its tooltip.
    if (const OptionalText refusal = model_.historyWriteRefusal()) {
        add->setEnabled(false);
        add->setToolTip(qt(*refusal));
    }
    header->addWidget(add, 0, Qt::AlignTop);
    stack->addLayout(header);
    stack->addWidget(rows_);
    // Fills the rows for the first time; later calls come from the two signals connected below.
    rebuild();
    connect(&model_, &AppModel::watchedChanged, this, &HistoryWatchedCard::rebuild);
    connect(&model_, &AppModel::folderSamplesChanged, this, &HistoryWatchedCard::rebuild);
}

// Replaces all the rows at once instead of updating single ones, so a row never has to follow a
// change in its folder's samples.
void HistoryWatchedCard::rebuild() {
    // Set before the early return below, so the button is also disabled when the last folder is
    // removed.
    measure_->setEnabled(!model_.watched().empty());
    if (model_.watched().empty()) {
        rows_->setContent(new TextLabel(qt(L("No folder is watched.")), textFont(TextStyle::callout),
                                        Token::textSecondary));
        return;
    }
    auto* list = new QWidget;
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    for (const std::string& path : model_.watched()) stack->addWidget(row(path));
    rows_->setContent(list);
}

// Builds one row from the samples stored under exactly this path. What the row shows grows with
// their number: none gives only the count, one adds the date and size, two or more add the
// sparkline and the change.
QWidget* HistoryWatchedCard::row(const std::string& path) const {
    const auto entry = model_.folderSamples().find(path);
    // A folder that was added but not yet measured has no entry, which counts as an empty list.
    const std::vector<FolderSample> samples =
        entry == model_.folderSamples().end() ? std::vector<FolderSample>{} : entry->second;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("history.watched"));
    row->setAccessibleName(qt(path));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new SymbolView("folder", Token::accentSecondary, 18));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* shown = new TextLine(qt(abbreviatingHome(path)));
    // Elided in the middle, so both the start of a long path and the folder's own name stay
    // readable.
    shown->setElide(Qt::ElideMiddle);
    shown->setTextFont(textFont(TextStyle::body));
    texts->addWidget(shown);
    std::string count = L("%d measurements", int64_t(samples.size()));
    if (!samples.empty()) count += " · " + L("since %@", ByteFormat::date(samples.front().date));
    texts->addWidget(new TextLabel(qt(count), textFont(TextStyle::caption), Token::textSecondary));
    line->addLayout(texts, 1);

    // The line and the change both need two end points. A folder measured at 5 GB first and 4 GB
    // last shows a change of minus 1 GB, even if it was larger in between.
    if (samples.size() >= 2) {
        line->addWidget(new Sparkline(samples));
        auto* change =
            new TextLabel(qt(HistorySeries::signedSize(samples.back().allocated - samples.front().allocated)),
                          textFont(TextStyle::caption, std::nullopt, true), Token::textSecondary);
        change->setObjectName(QStringLiteral("history.watched.change"));
        line->addWidget(change);
    }
    // Checked apart from the block above, so a folder measured once still shows its size. The last
    // sample is taken as the newest, and the first as the oldest.
    if (!samples.empty()) {
        auto* size = new SizeText(samples.back().allocated, QFont::Medium);
        size->setObjectName(QStringLiteral("history.watched.size"));
        line->addWidget(size);
    }
    // Its click handler holds its own copy of the path and a pointer to the model, and nothing of
    // the row, because the queued call runs after this function's reference to the path has ended.
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("history.unwatch"));
    remove->setAutoRaise(true);
    remove->setIcon(Symbols::icon("minus.circle", tokenColor(Token::textSecondary), 16));
    // The full path is spoken and shown in the tooltip, while the row itself shows it shortened
    // and perhaps elided.
    remove->setAccessibleName(qt(L("Stop watching %@", path)));
    remove->setToolTip(remove->accessibleName());
    // Queued: the click must not delete its own button while it is still being handled.
    connect(
        remove, &QToolButton::clicked, &model_, [model = &model_, path] { model->unwatch(path); },
        Qt::QueuedConnection);
    line->addWidget(remove);
    return row;
}

// Opens the chooser and returns at once. A chosen folder reaches the model through fileSelected,
// and watchedChanged then adds its row; cancelling emits no such signal and leaves the list as it
// was.
void HistoryWatchedCard::chooseFolder() {
    auto* chooser = new QFileDialog(window());
    chooser->setObjectName(QStringLiteral("history.folderChooser"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    // At the home, where watched folders lie, rather than the working folder ("/" from a menu).
    chooser->setDirectory(QFile::decodeName(QByteArray::fromStdString(model_.home())));
    chooser->setWindowModality(Qt::WindowModal);
    // Nothing else here keeps the chooser once open() has returned, so it deletes itself when it
    // closes.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // It blocks the window, whose Quit must still reach the program.
    WindowCommands::shareWith(*chooser, window());
    // The model is the receiver and the only thing captured, so the choice does not depend on this
    // card.
    connect(chooser, &QFileDialog::fileSelected, &model_, [model = &model_](const QString& folder) {
        model->watch(QFile::encodeName(folder).toStdString());
    });
    chooser->open();
}

} // namespace pelx
