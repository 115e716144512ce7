/*
 * Builds the body of one group's card: a header row above a horizontally scrolling strip of image
 * tiles. A free function assembles that body before the card itself exists, so it works from its
 * arguments alone. The tiles and the Quick Look handler hold shared references to the same
 * constant group, which keeps it alive as long as they need it. Selection is not stored here: a
 * refresh is passed down to the tiles, which ask the model.
 */
#include "Features/SimilarImages/SimilarGroupCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Features/SimilarImages/SimilarImageTile.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// The confidence capsule: caption with tabular digits on a `hairline` capsule.
class Capsule : public TextLabel {
public:
    Capsule(const QString& text, QWidget* parent)
        : TextLabel(text, textFont(TextStyle::caption, std::nullopt, true), std::nullopt, parent) {
        setContentsMargins(6, 1, 6, 1);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The fill colour is looked up while painting, so a change of appearance needs a repaint
        // and nothing else.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    // Only one painter can be active on a widget at a time, so this one ends before the base class
    // paints the same widget. The capsule has to be drawn first, or it would cover the text.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokenColor(Token::hairline));
        // Half the height as radius makes the ends full semicircles: a height of 18 gives 9.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.end();
        TextLabel::paintEvent(event);
    }
};

QWidget* content(const ScreenContext& context, const std::shared_ptr<const SimilarGroup>& group,
                 QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(new TextLabel(qt(L("%d similar images", int(group->images.size()))),
                                    textFont(TextStyle::headline), std::nullopt, box));
    auto* capsule = new Capsule(SimilarGroupCard::confidenceText(group->confidence), box);
    // Formatted without arguments, so "%%" reads as the percent sign.
    capsule->setToolTip(
        qt(L("Derived from the largest measured difference between linked images. 100%% would be "
             "structurally identical.",
             std::span<const TextArgument>())));
    header->addWidget(capsule);
    header->addStretch(1);
    auto* compare = new QPushButton(qt(L("Compare in Quick Look")), box);
    compare->setAutoDefault(false);
    // Copies of the callbacks and of the group pointer are captured, because `context` is a
    // reference that need not outlive this call.
    QObject::connect(compare, &QPushButton::clicked, box, [files = context.files, group] {
        std::vector<std::string> paths;
        for (const SimilarImage& image : group->images) paths.push_back(image.path);
        if (files.quickLook) files.quickLook(paths);
    });
    header->addWidget(compare);
    stack->addLayout(header);

    auto* strip = new QWidget;
    auto* tiles = new QHBoxLayout(strip);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    // A tile keeps its index and looks its image up in the group with it, so the strip follows the
    // group's order.
    for (size_t i = 0; i < group->images.size(); ++i)
        tiles->addWidget(new SimilarImageTile(context, i, group, strip), 0, Qt::AlignTop);
    tiles->addStretch(1);
    auto* scroller = new QScrollArea(box);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(strip);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches background filling on for the widget it is given.
    strip->setAutoFillBackground(false);
    // Room for the scroll bar whether it shows or not, so every card has one height.
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The vertical scroll bar is off, so the height must hold the whole strip: a strip of 220 and
    // a bar of 15 give 239.
    scroller->setFixedHeight(strip->sizeHint().height() + bar + 4);
    stack->addWidget(scroller);
    return box;
}

} // namespace

SimilarGroupCard::SimilarGroupCard(const ScreenContext& context, std::shared_ptr<const SimilarGroup> group,
                                   QWidget* parent)
    : Card(content(context, group, nullptr), 12, parent) {
    setObjectName("similar.card");
}

// NaN is tested first because std::clamp would hand it back unchanged, and converting it to int is
// undefined. Values outside 0 to 1 are pulled in: -0.2 reads as 0%, 1.3 as 100%, while 0.999 stays
// at 99%.
QString SimilarGroupCard::confidenceText(double confidence) {
    const double shown = std::isnan(confidence) ? 0.0 : std::clamp(confidence, 0.0, 1.0);
    return qt(L("confidence %d%%", int(shown * 100.0)));
}

// findChildren() searches the whole subtree, so it reaches the tiles inside the scroll area.
void SimilarGroupCard::refreshSelection() {
    for (SimilarImageTile* tile : findChildren<SimilarImageTile*>()) tile->refreshSelection();
}

} // namespace pelx
