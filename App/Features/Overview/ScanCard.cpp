/*
 * Offers a scan button for each folder it knows and, below a divider, the totals of the scan the
 * model holds. build() makes a fresh set of widgets from the model's present state, and nothing in
 * them is updated in place. That is why even the greying of the buttons depends on a signal that
 * schedules a rebuild. A click goes through scanAndShowMap to the model, and the card learns of
 * the scan only from the model's signals.
 */
#include "Features/Overview/ScanCard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/InfoBanner.h"
#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Symbols.h"
#include "Features/Overview/OverviewFacts.h"
#include "Features/Overview/ScanAction.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/Process/UserFolders.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"
#include "StorageAccounting/PluralText.h"

namespace pelx {

namespace {

constexpr int buttonSymbolSide = 16;
/// Extra height of the large control size over the style's default button.
constexpr int largeControlExtra = 10;

// The button has no parent yet; the layout it is added to supplies one.
QPushButton* scanButton(const std::string& title, const char* symbol) {
    auto* button =
        new QPushButton(Symbols::icon(symbol, tokenColor(Token::accent), buttonSymbolSide), qt(title));
    button->setAutoDefault(false);
    // The hint is read after icon and title are set, because both count towards it: a hint of 22
    // gives a minimum height of 32.
    button->setMinimumHeight(button->sizeHint().height() + largeControlExtra);
    return button;
}

// Needs a result whose tree is set, which build() checks first. Sizes and file count are read from
// the root node; folder count, duration and rate belong to the result as a whole.
QWidget* tiles(const ScanResult& result) {
    const ScanTree& tree = *result.tree;
    const ScanNode root = tree[0];
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const auto add = [&](const std::string& title, const std::string& value, const std::string& detail) {
        // Equal stretch shares the width evenly between the tiles, and top alignment lets each
        // keep its own height.
        layout->addWidget(new StatTile(qt(title), qt(value), qt(detail)), 1, Qt::AlignTop);
    };
    add(L("Size on disk"), ByteFormat::string(root.allocatedSize), abbreviatingHome(tree.rootPath()));
    add(L("Content size"), ByteFormat::string(root.logicalSize), L("Sum of file lengths"));
    add(L("Files"), ByteFormat::count(root.fileCount),
        Ln("%@ folders", result.directories, ByteFormat::count(result.directories)));
    add(L("Scan duration"), ByteFormat::seconds(result.duration),
        Ln("%@ items per second", OverviewFacts::scanRate(result),
           ByteFormat::count(OverviewFacts::scanRate(result))));
    return row;
}

} // namespace

ScanCard::ScanCard(AppModel& model, QWidget* parent) : OverviewCard(model, parent) {
    for (const auto changed : {&AppModel::scanChanged, &AppModel::treeVersionChanged,
                               &AppModel::scanPhaseChanged, &AppModel::userFoldersChanged})
        connect(&model_, changed, this, &ScanCard::scheduleRebuild);
    // The buttons' symbols are drawn in the appearance's accent.
    connect(&Appearance::shared(), &Appearance::changed, this, &ScanCard::scheduleRebuild);
    // The first build belongs in this constructor: a virtual call made while OverviewCard is being
    // constructed would not reach ScanCard::build.
    rebuild();
}

QWidget* ScanCard::build() {
    QVBoxLayout* column = nullptr;
    QWidget* content = stack(
        qt(L("Analyze storage")),
        qt(L("A scan reads names and sizes only. It never opens, changes or uploads your files.")), column);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    const bool scanning = model_.scanPhase().isRunning();
    struct Fixed {
        std::string title;
        const char* symbol;
        std::optional<std::string> folder;
        const char* name;
    };
    const std::string& home = model_.home();
    // Until the folders are read, an empty UserFolders stands in, so the loop below makes only the
    // home button.
    const platform::UserFolders userFolders = model_.userFolders().value_or(platform::UserFolders{});
    for (const Fixed& fixed :
         {Fixed{L("Home Folder"), "house", home, "overview.scanHome"},
          // A linked Downloads folder is scanned where it leads.
          Fixed{L("Downloads"), "arrow.down.circle", userFolders.downloadsTarget, "overview.scanDownloads"},
          Fixed{L("Documents"), "doc", userFolders.documents, "overview.scanDocuments"}}) {
        // A folder the user switched off, or not read yet, gets no button.
        if (!fixed.folder) continue;
        QPushButton* button = scanButton(fixed.title, fixed.symbol);
        button->setObjectName(fixed.name);
        button->setEnabled(!scanning);
        // The lambda keeps the model and its own copy of the folder, not `fixed`, whose list is
        // gone once the loop ends.
        connect(button, &QPushButton::clicked, &model_,
                [&model = model_, folder = *fixed.folder] { scanAndShowMap(model, folder); });
        buttons->addWidget(button);
    }
    // Unlike the buttons above, this one stays enabled while a scan runs.
    QPushButton* choose = scanButton(L("Choose…"), "folder");
    connect(choose, &QPushButton::clicked, &model_, [&model = model_] { model.chooseFolderAndScan(); });
    buttons->addWidget(choose);
    buttons->addStretch(1);
    column->addLayout(buttons);

    const OptionalScan& scan = model_.scan();
    // Both tests are needed: a scan can be present without its tree, and tiles() dereferences the
    // tree.
    if (!scan || !scan->tree) return content;
    column->addWidget(makeDivider());
    column->addWidget(tiles(*scan));
    const OverviewFacts::IssueCounts issues = OverviewFacts::issueCounts(*scan);
    // The second number is a part of the first: 12 unread folders, 9 of them refused, read "12
    // folders could not be read (9 for lack of permission)".
    if (issues.all > 0)
        column->addWidget(
            new InfoBanner("eye.slash", qt(L("%d folders could not be read (%d for lack of permission). "
                                             "Their content is not in these totals.",
                                             issues.all, issues.permissionDenied))));
    return content;
}

} // namespace pelx
