/*
 * Shows one path of a list at a time in a window, choosing among a picture, text, and a page of
 * plain facts. `showPaths` and `step` set the index and call `load`, which starts a thumbnail
 * request and a file read side by side. Both answers come back to `present`, which waits until the
 * second is in and then picks the page. `generation_` ties the answers to the load that asked for
 * them, so one that arrives after the user has moved on changes nothing. An empty list skips the
 * reading and goes straight to the page that says so.
 */
#include "Shell/QuickLookPanel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/EmptyState.h"
#include "DesignSystem/Components/FileIcon.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/Components/TextLine.h"
#include "DesignSystem/Symbols.h"
#include "Model/QtText.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/ThumbnailService.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// The last component of `path`, its bytes repaired only for the screen.
QString fileName(const std::string& path) { return qt(lastPathComponent(path)); }

/// A picture scaled to fit, centred, never enlarged past its own pixels, on the canvas colour.
class PicturePane : public QWidget {
public:
    explicit PicturePane(QWidget* parent) : QWidget(parent) {
        // The canvas colour is looked up at every paint, so a repaint is all a change of
        // appearance needs.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), tokenColor(Token::canvas));
        if (picture_.isNull()) return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect room = rect().marginsRemoved(QMargins(16, 16, 16, 16));
        // The picture's size in logical units, so that one of its pixels covers one screen pixel:
        // 1600 x 900 at a device ratio of 2 is 800 x 450.
        const QSize natural = picture_.size() / devicePixelRatioF();
        // `boundedTo` returns the size unchanged only when both sides fit. A natural size of 1600
        // x 900 in a room of 728 x 500 does not, and is scaled to 728 x 409; one of 300 x 200 is
        // drawn as it is.
        const QSize fitted = natural.boundedTo(room.size()) == natural
                                 ? natural
                                 : natural.scaled(room.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(room.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted),
                          picture_);
    }

private:
    QImage picture_;
};

// The button shows a symbol alone, so the tip also serves as the name a screen reader speaks.
QToolButton* stepButton(const char* name, const char* symbol, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Symbols::icon(symbol, tokenColor(Token::accent), 16));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QuickLookPanel::QuickLookPanel(ThumbnailService& thumbnails)
    : QWidget(nullptr, Qt::Window), thumbnails_(thumbnails) {
    setObjectName("quickLook");
    setWindowTitle(qt(L("Quick Look")));
    resize(760, 620);
    // With one thread the reads queue behind each other, so stepping quickly over a slow file
    // system holds up one thread of this pool and none of Qt's global one. A read already
    // overtaken still runs in its turn; its answer is dropped in `load`.
    pool_.setMaxThreadCount(1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 12, 6);
    bar->setSpacing(6);
    previous_ = stepButton("quickLook.previous", "chevron.left", qt(L("Previous")), this);
    next_ = stepButton("quickLook.next", "chevron.right", qt(L("Next")), this);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    name_ = new TextLine(QString(), this);
    name_->setTextFont(textFont(TextStyle::headline));
    name_->setElide(Qt::ElideMiddle);
    counter_ = new TextLine(QString(), this);
    counter_->setObjectName("quickLook.counter");
    counter_->setTextFont(textFont(TextStyle::caption, std::nullopt, true));
    counter_->setToken(Token::textSecondary);
    counter_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->addWidget(previous_);
    bar->addWidget(next_);
    // The name alone has a stretch factor, so it takes the spare width and is elided in the middle
    // when that runs short, which keeps the file's extension in sight.
    bar->addWidget(name_, 1);
    bar->addWidget(counter_);

    pages_ = new QStackedWidget(this);
    // Left empty on purpose of the layout: it is the blank page that stands between one item and
    // the next while `load` waits for its answers.
    loading_ = new QWidget(pages_);
    nothing_ =
        new EmptyState("doc.viewfinder", qt(L("Nothing to preview")), QString(), std::nullopt, {}, pages_);
    nothing_->setObjectName("quickLook.nothing");
    picturePage_ = new PicturePane(pages_);
    picturePage_->setObjectName("quickLook.image");
    textPage_ = new QWidget(pages_);
    auto* textLayout = new QVBoxLayout(textPage_);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    text_ = new QPlainTextEdit(textPage_);
    text_->setObjectName("quickLook.text");
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->document()->setDocumentMargin(12);
    // Made once with the limit in its wording; `present` only shows or hides it for each text.
    textCut_ =
        new TextLabel(qt(L("Only the first %@ are shown.", ByteFormat::string(QuickLookItem::textLimit))),
                      textFont(TextStyle::caption), Token::textSecondary, textPage_);
    textCut_->setContentsMargins(12, 4, 12, 4);
    textLayout->addWidget(text_, 1);
    textLayout->addWidget(textCut_);
    // The stack makes the first page added its current one, so the window starts blank. The page
    // for other items is not among these: `showOther` builds it when needed.
    for (QWidget* page : {loading_, nothing_, picturePage_, textPage_}) pages_->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(pages_, 1);
}

QuickLookPanel::~QuickLookPanel() = default;

// A widget must not outlive the QApplication, so the panel is deleted on quit instead of being a
// plain static object. The QPointer turns null with that deletion and never dangles.
QuickLookPanel& QuickLookPanel::shared() {
    static QPointer<QuickLookPanel> panel;
    if (panel.isNull()) {
        panel = new QuickLookPanel(ThumbnailService::shared());
        connect(qApp, &QCoreApplication::aboutToQuit, panel.data(), &QObject::deleteLater);
    }
    return *panel;
}

void QuickLookPanel::showPaths(const std::vector<std::string>& paths) {
    paths_ = paths;
    index_ = 0;
    // Loading before showing means the window never comes up with the previous list's item.
    load();
    show();
    raise();
    activateWindow();
}

void QuickLookPanel::step(int delta) {
    // The inner maximum keeps the upper bound at 0 for an empty list, since `std::clamp` needs its
    // bounds in order. With three paths at index 2, a step of 1 gives 3, is clamped back to 2 and
    // returns below without reading the file again.
    const int target = std::clamp(index_ + delta, 0, std::max(0, int(paths_.size()) - 1));
    if (target == index_) return;
    index_ = target;
    load();
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        return;
    case Qt::Key_Escape:
    case Qt::Key_Space:
        // Closing only hides the window; the object stays and the next `showPaths` uses it again.
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QuickLookPanel::load() {
    // Raising the count first makes every answer still under way stale, also when the new list is
    // empty. Both callbacks below keep the value of their own load and compare it on arrival.
    const quint64 generation = ++generation_;
    picture_.reset();
    item_.reset();
    const int count = int(paths_.size());
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ + 1 < count);
    if (count == 0) {
        look_ = Look::nothing;
        name_->setText(QString());
        counter_->setText(QString());
        setWindowTitle(qt(L("Quick Look")));
        pages_->setCurrentWidget(nothing_);
        emit itemShown();
        return;
    }
    // A copy, since the worker thread may still need the path after `showPaths` has replaced the
    // list.
    const std::string path = paths_[size_t(index_)];
    look_.reset();
    name_->setText(fileName(path));
    counter_->setText(qt(L("%d of %d", index_ + 1, count)));
    setWindowTitle(fileName(path));
    pages_->setCurrentWidget(loading_);

    thumbnails_.request(path, pictureSide, this, [this, generation](QImage picture) {
        if (generation != generation_) return;
        picture_ = std::move(picture);
        present(generation);
    });
    // The signal is connected before the future is set, so a read that ends at once is not missed.
    auto* watcher = new QFutureWatcher<QuickLookItem>(this);
    connect(watcher, &QFutureWatcher<QuickLookItem>::finished, this, [this, watcher, generation] {
        // Comes before the check for staleness; otherwise each overtaken read would leave its
        // watcher behind until the panel goes.
        watcher->deleteLater();
        if (generation != generation_) return;
        item_ = watcher->future().takeResult();
        present(generation);
    });
    // The worker captures the path and nothing of the panel, so the members are touched on the
    // main thread only.
    watcher->setFuture(QtConcurrent::run(&pool_, [path] { return QuickLookItem::read(path); }));
}

void QuickLookPanel::present(quint64 generation) {
    // The two answers come in either order. The first finds the other still absent and returns;
    // the second passes and shows the item.
    if (generation != generation_ || !picture_ || !item_) return;
    const std::string& path = paths_[size_t(index_)];
    // A null picture is an answer too: there is none to show. A picture goes before text when an
    // item has both.
    if (!picture_->isNull()) {
        static_cast<PicturePane*>(picturePage_)->setPicture(*picture_);
        pages_->setCurrentWidget(picturePage_);
        look_ = Look::image;
    } else if (item_->text) {
        text_->setPlainText(*item_->text);
        textCut_->setVisible(item_->textCut);
        pages_->setCurrentWidget(textPage_);
        look_ = Look::text;
    } else {
        showOther(path, *item_);
        look_ = Look::other;
    }
    // Sent after `look_` and the page are set, so a receiver can rely on `look()`.
    emit itemShown();
}

void QuickLookPanel::showOther(const std::string& path, const QuickLookItem& item) {
    auto* page = new QWidget(pages_);
    page->setObjectName("quickLook.other");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new FileIcon(path, 96, page), 0, Qt::AlignHCenter);
    auto* title =
        new TextLabel(fileName(path), textFont(TextStyle::title3, QFont::DemiBold), std::nullopt, page);
    title->setObjectName("quickLook.name");
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    const QMimeDatabase types;
    // Existence is tested first because a missing item also has `folder` false and would otherwise
    // be given a file's kind.
    const QString kind = !item.exists ? qt(L("No longer there"))
                         : item.folder
                             ? types.mimeTypeForName("inode/directory").comment()
                             : types.mimeTypeForFile(qt(path), QMimeDatabase::MatchExtension).comment();
    const auto date = [](const std::optional<Date>& when) {
        return when ? qt(ByteFormat::dateTime(*when)) : QStringLiteral("—");
    };
    // `size` is 0 for a folder or a missing item, which would read as an empty file, so a dash
    // stands there instead.
    const QString size =
        item.exists && !item.folder ? qt(ByteFormat::string(item.size)) : QStringLiteral("—");
    auto* facts = new QFormLayout;
    facts->setLabelAlignment(Qt::AlignRight);
    facts->setHorizontalSpacing(12);
    const std::pair<std::string, QString> rows[] = {{L("Kind"), kind},
                                                    {L("Size"), size},
                                                    {L("Modified"), date(item.modified)},
                                                    {L("Created"), date(item.created)}};
    for (const auto& [label, value] : rows) {
        auto* shown =
            new TextLabel(value, textFont(TextStyle::callout, std::nullopt, true), std::nullopt, page);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addRow(new TextLabel(qt(label), textFont(TextStyle::callout), Token::textSecondary, page),
                      shown);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(facts);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch(1);

    // On first use the pointer is null and the deletion does nothing. Later the old page leaves
    // the stack as it is deleted, so no more than one such page is kept.
    delete otherPage_; // never the sender of what runs here: no event of its own is under way
    otherPage_ = page;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

} // namespace pelx
