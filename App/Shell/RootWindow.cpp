#include "Shell/RootWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "DesignSystem/ActionText.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Symbols.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/TextClipboard.h"
#include "Shell/QuickLookPanel.h"
#include "Shell/ScanStatusBar.h"
#include "Shell/SectionScreen.h"
#include "Shell/SelectionBar.h"
#include "Shell/Settings/SettingsWindow.h"
#include "Shell/SheetHost.h"
#include "Shell/Sidebar.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

namespace {

constexpr QSize minimumContentSize{980, 620};
constexpr QSize defaultContentSize{1280, 820};
constexpr int sidebarIdealWidth = 212;
constexpr int toolbarSymbolSide = 18;
/// Sections reachable by Ctrl+digit: the first nine.
constexpr size_t shortcutSections = 9;

} // namespace

RootWindow::RootWindow(AppModel& model, QWidget* parent)
    : QMainWindow(parent), model_(model), reveal_([this](const std::string& folder) {
          model_.setErrorMessage(
              L("The folder %@ could not be shown: no file manager answered.", abbreviatingHome(folder)));
      }),
      context_{.model = model, .files = {}} {
    context_.files.reveal = [this](const std::string& path) { reveal_.reveal({path}); };
    context_.files.copyPath = [](const std::string& path) { TextClipboard::copyPath(path); };
    context_.files.copyText = [](const std::string& text) { TextClipboard::copyText(text); };
    context_.files.quickLook = [](const std::vector<std::string>& paths) {
        QuickLookPanel::shared().showPaths(paths);
    };
    setObjectName("main");
    setMinimumSize(minimumContentSize);
    resize(defaultContentSize);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(new Sidebar(model_, split));
    auto* detail = new QWidget(split);
    detail->setObjectName("detail");
    // The application palette's window colour is the canvas token in both schemes.
    detail->setAutoFillBackground(true);
    detail_ = new QVBoxLayout(detail);
    detail_->setContentsMargins(0, 0, 0, 0);
    detail_->setSpacing(0);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarIdealWidth, defaultContentSize.width() - sidebarIdealWidth});
    setCentralWidget(split);

    addFileCommands();
    addGoCommands();
    detail_->addWidget(new ScanStatusBar(model_, detail));
    detail_->addWidget(new SelectionBar(model_, *review_, detail));
    connect(&model_, &AppModel::sectionChanged, this, &RootWindow::showSection);
    connect(&model_, &AppModel::basketChanged, this, &RootWindow::followBasket);
    connect(&model_, &AppModel::scanPhaseChanged, this, &RootWindow::followScan);
    connect(&model_, &AppModel::scanChanged, this, &RootWindow::followScan);
    connect(&model_, &AppModel::treeVersionChanged, this, &RootWindow::followScan);
    connect(&model_, &AppModel::cleaningChanged, this, &RootWindow::followCleaning);
    connect(&Appearance::shared(), &Appearance::changed, this, &RootWindow::tintToolbar);
    showSection();
    followBasket();
    followScan();
    new SheetHost(model_, *this, context_.files);
}

RootWindow::~RootWindow() = default;

QString RootWindow::subtitle(const AppModel& model) {
    if (!model.scan()) return qt(L("No scan yet"));
    const ScanTree& tree = *model.scan()->tree;
    return qt(
        L("%@ · %@ on disk", abbreviatingHome(tree.rootPath()), ByteFormat::string(tree[0].allocatedSize)));
}

void RootWindow::addFileCommands() {
    QMenu* file = menuBar()->addMenu(qt(L("File")));
    scanFolder_ = new QAction(actionText(L("Scan Folder…")), this);
    scanFolder_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    scanFolder_->setToolTip(qt(L("Choose a folder or a volume to analyze")));
    connect(scanFolder_, &QAction::triggered, &model_, [this] { model_.chooseFolderAndScan(); });
    auto* scanHome = new QAction(actionText(L("Scan Home Folder")), this);
    scanHome->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(scanHome, &QAction::triggered, &model_, [this] { model_.startScan(model_.home()); });
    file->addAction(scanFolder_);
    file->addAction(scanHome);
    file->addSeparator();

    review_ = new QAction(actionText(L("Review Cleanup Selection…")), this);
    // The keypad's Enter is the same command as Return.
    review_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(review_, &QAction::triggered, &model_, [this] { model_.reviewBasket(); });
    clear_ = new QAction(actionText(L("Clear Cleanup Selection")), this);
    clear_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
    connect(clear_, &QAction::triggered, &model_, [this] { model_.setBasket({}); });
    file->addAction(review_);
    file->addAction(clear_);
    file->addSeparator();
    addSettingsCommand(*file);
    file->addSeparator();
    quit_ = new QAction(actionText(L("Quit")), this);
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit_->setMenuRole(QAction::QuitRole);
    // Application-wide, and taken up by every sheet and chooser modal to this window
    // (WindowCommands), so one that blocks this window does not block Quit.
    quit_->setShortcutContext(Qt::ApplicationShortcut);
    // Ends the program, not only this window: a window of its own (the quick look) or a
    // chooser's loop would keep it running. A running cleanup is asked about first.
    connect(quit_, &QAction::triggered, this, [this] {
        if (close()) QCoreApplication::quit();
    });
    file->addAction(quit_);
    addAction(quit_);

    rescan_ = new QAction(actionText(L("Rescan")), this);
    rescan_->setToolTip(qt(L("Scan the same location again")));
    connect(rescan_, &QAction::triggered, &model_,
            [this] { model_.startScan(model_.scan() ? model_.scan()->tree->rootPath() : model_.home()); });

    QToolBar* toolbar = addToolBar(qt(L("Pelx Clean")));
    toolbar->setMovable(false);
    subtitle_ = new TextLabel(QString(), textFont(TextStyle::callout), Token::textSecondary, toolbar);
    subtitle_->setObjectName("toolbar.subtitle");
    subtitle_->setContentsMargins(12, 0, 12, 0);
    toolbar->addWidget(subtitle_);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addAction(scanFolder_);
    toolbar->widgetForAction(scanFolder_)->setObjectName("toolbar.scanFolder");
    toolbar->addAction(rescan_);
    tintToolbar();
}

void RootWindow::addSettingsCommand(QMenu& menu) {
    auto* settings = new QAction(actionText(L("Settings…")), this);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &RootWindow::showSettings);
    menu.addAction(settings);
}

void RootWindow::closeEvent(QCloseEvent* event) {
    if (model_.cleaning() && !stopAndQuit_) {
        event->ignore();
        return askToStopAndQuit();
    }
    // The program ends with this window, and the model's end stops whatever still runs.
    if (settings_) settings_->close();
    QMainWindow::closeEvent(event);
}

void RootWindow::askToStopAndQuit() {
    // An answered question lingers until its deletion: only a shown one counts.
    for (const QMessageBox* shown : findChildren<QMessageBox*>("quitQuestion"))
        if (shown->isVisible()) return;
    auto* question = new QMessageBox(QMessageBox::Warning, QString(), qt(L("A cleanup is running.")),
                                     QMessageBox::NoButton, this);
    question->setObjectName("quitQuestion");
    question->setInformativeText(
        qt(L("If you quit now, the item being moved is finished and the rest stay where they are. "
             "The cleanup's report is kept in the history.")));
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* stop = question->addButton(qt(L("Stop and quit")), QMessageBox::DestructiveRole);
    stop->setObjectName("quitQuestion.stop");
    QPushButton* keep = question->addButton(qt(L("Keep cleaning")), QMessageBox::RejectRole);
    keep->setObjectName("quitQuestion.keep");
    // Return must not stop the cleanup: only Keep cleaning is a default button.
    stop->setAutoDefault(false);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    connect(stop, &QPushButton::clicked, this, &RootWindow::quitNow);
    question->open();
}

void RootWindow::quitNow() {
    // Nothing is asked: the cleanup stops after the item in hand, and the model's end, which
    // runs once the event loop is left, keeps its report.
    stopAndQuit_ = true;
    model_.stopCleanup();
    close();
    // Also ends a nested loop (a folder chooser) and closes the other windows.
    QCoreApplication::quit();
}

void RootWindow::followCleaning() {
    // The Quit asked while the cleanup ran stands once it has ended: the question goes, and the
    // program quits after this turn, by which the run's result has handed its report to the
    // history (the model's end keeps whatever is still being written).
    if (model_.cleaning()) return;
    bool asked = false;
    for (QMessageBox* question : findChildren<QMessageBox*>("quitQuestion")) {
        if (!question->isVisible()) continue;
        question->reject();
        asked = true;
    }
    if (asked) QMetaObject::invokeMethod(this, &RootWindow::quitNow, Qt::QueuedConnection);
}

void RootWindow::showSettings() {
    if (!settings_) settings_ = std::make_unique<SettingsWindow>(model_, context_.files.reveal);
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void RootWindow::followBasket() {
    const bool selected = !model_.basket().empty();
    review_->setEnabled(selected);
    clear_->setEnabled(selected);
}

void RootWindow::followScan() {
    rescan_->setEnabled(!model_.scanPhase().isRunning());
    subtitle_->setText(subtitle(model_));
}

void RootWindow::tintToolbar() {
    // The toolbar's symbols carry the accent, which differs between the schemes.
    const QColor accent = tokenColor(Token::accent);
    scanFolder_->setIcon(Symbols::icon("folder.badge.gearshape", accent, toolbarSymbolSide));
    rescan_->setIcon(Symbols::icon("arrow.clockwise", accent, toolbarSymbolSide));
}

void RootWindow::addGoCommands() {
    QMenu* go = menuBar()->addMenu(qt(L("Go")));
    const std::span<const AppSection> sections = AppSections::all();
    for (size_t i = 0; i < sections.size(); ++i) {
        const AppSection section = sections[i];
        auto* action = new QAction(actionText(AppSections::title(section)), this);
        if (i < shortcutSections)
            action->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + static_cast<int>(i))));
        connect(action, &QAction::triggered, &model_, [this, section] { model_.setSection(section); });
        go->addAction(action);
        goActions_[section] = action;
    }
}

void RootWindow::showSection() {
    const AppSection section = model_.section();
    setWindowTitle(qt(AppSections::title(section)));
    // Made in the detail column itself: a child of the splitter would be taken in as a pane first.
    QWidget* screen = makeSectionScreen(section, context_, detail_->parentWidget());
    screen->setObjectName(QStringLiteral("screen.") + qt(std::string(AppSections::rawValue(section))));
    if (screen_ != nullptr) {
        delete detail_->replaceWidget(screen_, screen); // the old item is ours to delete
        screen_->deleteLater();
    } else {
        detail_->insertWidget(1, screen, 1); // between the two bars
    }
    screen_ = screen;
}

} // namespace pelx
