/*
 * Shows one image of a group and lets the user mark it, preview it or open its file menu. The
 * model owns the selection: the checkbox sends a request there, and a refresh copies the model's
 * answer to both the checkbox and the outline. The tile stores an index and a shared group rather
 * than an image, so the index must stay within that group. Double clicks arrive through an event
 * filter on the thumbnail, while the context menu belongs to the tile itself.
 */
#include "Features/SimilarImages/SimilarImageTile.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <string>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Checkbox.h"
#include "DesignSystem/Components/PathText.h"
#include "DesignSystem/Components/TextLine.h"
#include "DesignSystem/Components/Thumbnail.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/ThumbnailService.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// The selection outline over a thumbnail: a rounded border 3 points wide in `review`, drawn
/// inside the edge; transparent to the mouse.
class SelectionOutline : public QWidget {
public:
    explicit SelectionOutline(QWidget* parent) : QWidget(parent) {
        // Without this the outline would take the double clicks meant for the thumbnail below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tokenColor(Token::review), 3));
        // A pen is centred on its path, so half its width is taken off on each side. On a 150
        // point thumbnail the path runs from 1.5 to 148.5 and the stroke covers 0 to 150 without
        // being clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
};

} // namespace

SimilarImageTile::SimilarImageTile(const ScreenContext& context, size_t index,
                                   std::shared_ptr<const SimilarGroup> group, QWidget* parent)
    : QWidget(parent), context_(context), index_(index), group_(std::move(group)) {
    // Needs `group_` and `index_`, which the initializer list has set by now. The `this->` is
    // required because the local variable hides the method of the same name.
    const SimilarImage& image = this->image();
    setFixedWidth(side);
    const QString name = qt(lastPathComponent(image.path));
    setAccessibleName(name);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* thumbnail = new Thumbnail(image.path, side, ThumbnailService::shared(), this);
    thumbnail->installEventFilter(this);
    outline_ = new SelectionOutline(thumbnail);
    // The outline is in no layout, so it keeps the size the thumbnail has at this moment.
    outline_->setGeometry(thumbnail->rect());
    stack->addWidget(thumbnail);

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    // Created unchecked; the refresh at the end of the constructor sets the real state. The action
    // passes the whole group along with the image, so the model can judge the request against the
    // other images.
    checkbox_ = new Checkbox(
        false, qt(L("Select %@ for cleanup", lastPathComponent(image.path))),
        [this] { context_.model.toggleSimilar(this->image(), *group_); }, this);
    row->addWidget(checkbox_);
    auto* title = new TextLine(name, this);
    title->setTextFont(textFont(TextStyle::caption));
    title->setElide(Qt::ElideMiddle);
    row->addWidget(title, 1);
    stack->addLayout(row);

    // Pixel dimensions are measures, not counts: written without grouping, as the reports do.
    auto* facts =
        new TextLine(qt(L("%lld × %lld · %@", std::to_string(image.pixelWidth),
                          std::to_string(image.pixelHeight), ByteFormat::string(image.logicalSize))),
                     this);
    facts->setTextFont(textFont(TextStyle::caption2, std::nullopt, true));
    facts->setToken(Token::textSecondary);
    stack->addWidget(facts);
    stack->addWidget(new PathText(image.path, this));
    refreshSelection();
}

// The model identifies the image by its path. Checkbox and outline are set from one answer, so
// they cannot disagree.
void SimilarImageTile::refreshSelection() {
    const bool selected = context_.model.isSelected(image().path);
    checkbox_->setOn(selected);
    outline_->setVisible(selected);
}

bool SimilarImageTile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (context_.files.quickLook) context_.files.quickLook({image().path});
        // Consumes the double click even when no Quick Look callback is set, so the thumbnail does
        // not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SimilarImageTile::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FileMenu::addItems(*menu, image().path, context_.files);
    menu->popup(event->globalPos());
}

} // namespace pelx
