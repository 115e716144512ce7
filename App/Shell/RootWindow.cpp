#include "Shell/RootWindow.h"

#include <QAction>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "DesignSystem/ActionText.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Symbols.h"
#include "Model/AppModel.h"
#include "Platform/TextClipboard.h"
#include "Shell/QuickLookPanel.h"
#include "Shell/SectionScreen.h"
#include "Shell/SheetHost.h"
#include "Shell/Sidebar.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr QSize minimumContentSize{980, 620};
constexpr QSize defaultContentSize{1280, 820};
constexpr int sidebarIdealWidth = 212;
constexpr int toolbarSymbolSide = 18;
/// Sections reachable by Ctrl+digit: the first nine.
constexpr size_t shortcutSections = 9;

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

RootWindow::RootWindow(AppModel& model, QWidget* parent)
    : QMainWindow(parent), model_(model), context_{.model = model, .files = {}} {
    context_.files.reveal = [this](const std::string& path) { reveal_.reveal({path}); };
    context_.files.copyText = [](const std::string& text) { TextClipboard::copy(text); };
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
    detail_ = new QVBoxLayout(detail);
    detail_->setContentsMargins(0, 0, 0, 0);
    detail_->setSpacing(0);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarIdealWidth, defaultContentSize.width() - sidebarIdealWidth});
    setCentralWidget(split);

    addFileCommands();
    addGoCommands();
    connect(&model_, &AppModel::sectionChanged, this, &RootWindow::showSection);
    showSection();
    new SheetHost(model_, *this, context_.files);
}

void RootWindow::addFileCommands() {
    QMenu* file = menuBar()->addMenu(qt(L("File")));
    auto* scanFolder =
        new QAction(Symbols::icon("folder.badge.gearshape", tokenColor(Token::accent), toolbarSymbolSide),
                    qt(L("Scan Folder…")), this);
    scanFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    scanFolder->setToolTip(qt(L("Choose a folder or a volume to analyze")));
    connect(scanFolder, &QAction::triggered, &model_, [this] { model_.chooseFolderAndScan(); });
    auto* scanHome = new QAction(qt(L("Scan Home Folder")), this);
    scanHome->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(scanHome, &QAction::triggered, &model_, [this] { model_.startScan(model_.home()); });
    file->addAction(scanFolder);
    file->addAction(scanHome);

    QToolBar* toolbar = addToolBar(qt(L("Pelx Clean")));
    toolbar->setMovable(false);
    toolbar->addAction(scanFolder);
    toolbar->widgetForAction(scanFolder)->setObjectName("toolbar.scanFolder");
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
    QWidget* screen = makeSectionScreen(section, context_, centralWidget());
    screen->setObjectName(QStringLiteral("screen.") + qt(std::string(AppSections::rawValue(section))));
    if (screen_ != nullptr) {
        detail_->replaceWidget(screen_, screen);
        screen_->deleteLater();
    } else {
        detail_->addWidget(screen, 1);
    }
    screen_ = screen;
}

} // namespace pelx
