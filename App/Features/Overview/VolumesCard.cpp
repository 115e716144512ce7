/*
 * Draws one block per volume from the model's list, with a divider between neighbours.
 * VolumesCard::build asks volumeRow for each block, and volumeRow takes the symbol, the usage bar
 * and the purgeable note from OverviewFacts, so the thresholds and colours are decided there. The
 * whole card is rebuilt when the volumes or the scan phase change, the latter because the "Scan"
 * buttons are enabled according to it.
 */
#include "Features/Overview/VolumesCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/Divider.h"
#include "DesignSystem/Components/ProportionBar.h"
#include "DesignSystem/Components/SymbolView.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Features/Overview/OverviewFacts.h"
#include "Features/Overview/ScanAction.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

/// The file-system name in upper case on a `hairline` capsule.
class FormatBadge : public QWidget {
public:
    // The text is put in upper case once, here, so that sizeHint() measures exactly what
    // paintEvent() draws.
    explicit FormatBadge(const QString& format) : text_(format.toUpper()) {
        setFont(textFont(TextStyle::caption2, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // update() has several overloads; qOverload<> picks the one without arguments. The colours
        // are looked up at each paint, so a repaint is enough to follow the appearance.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }
    [[nodiscard]] QSize sizeHint() const override {
        // The fixed size policy makes this the real size. Centred text gets 5 of margin at each
        // side and 1 above and below: text of 30 by 13 gives a badge of 40 by 15.
        return {fontMetrics().horizontalAdvance(text_) + 10, fontMetrics().height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokenColor(Token::hairline));
        // A radius of half the height turns the short sides into half circles, 7.5 for a badge 15
        // high.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

QWidget* volumeRow(AppModel& model, const VolumeInfo& volume) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    auto* line = new QHBoxLayout;
    const QFont headline = textFont(TextStyle::headline);
    // The symbol takes the height of the headline font, so it matches the volume's name beside it.
    line->addWidget(
        new SymbolView(OverviewFacts::volumeSymbol(volume), Token::accent, QFontMetrics(headline).height()));
    line->addWidget(new TextLabel(qt(volume.name), headline, std::nullopt));
    line->addWidget(new FormatBadge(qt(volume.format)));
    if (volume.isReadOnly)
        line->addWidget(
            new TextLabel(qt(L("Read-only")), textFont(TextStyle::caption2), Token::textSecondary));
    // Takes up the spare width, pushing the free space and the button to the right edge.
    line->addStretch(1);
    line->addWidget(new TextLabel(
        qt(L("%@ free of %@", ByteFormat::string(volume.available), ByteFormat::string(volume.total))),
        textFont(TextStyle::callout, std::nullopt, true), std::nullopt));
    auto* scan = new QPushButton(qt(L("Scan")));
    scan->setAutoDefault(false);
    scan->setFont(textFont(TextStyle::callout));
    // Every row's button reads "Scan"; the accessible name adds the volume so they can be told
    // apart.
    scan->setAccessibleName(qt(L("Scan %@", volume.name)));
    scan->setEnabled(!model.scanPhase().isRunning());
    // The path is copied, since `volume` is a reference into the model's list and the click comes
    // later.
    QObject::connect(scan, &QPushButton::clicked, &model,
                     [&model, path = volume.path] { scanAndShowMap(model, path); });
    line->addWidget(scan);
    column->addLayout(line);

    const OverviewFacts::UsageBar bar = OverviewFacts::usageBar(volume);
    column->addWidget(new ProportionBar(bar.fraction, bar.color, 8));
    if (const std::optional<int64_t> purgeable = OverviewFacts::purgeableNote(volume)) {
        auto* note =
            new TextLabel(qt(L("macOS reports %@ more that it can free on demand (purgeable: caches, local "
                               "snapshots).",
                               ByteFormat::string(*purgeable))),
                          textFont(TextStyle::caption), Token::textSecondary);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    return block;
}

} // namespace

VolumesCard::VolumesCard(AppModel& model, QWidget* parent) : OverviewCard(model, parent) {
    connect(&model_, &AppModel::volumesChanged, this, &VolumesCard::scheduleRebuild);
    connect(&model_, &AppModel::scanPhaseChanged, this, &VolumesCard::scheduleRebuild);
    rebuild();
}

QWidget* VolumesCard::build() {
    QVBoxLayout* column = nullptr;
    QWidget* content =
        stack(qt(L("Volumes")), qt(L("Capacity and free space as reported by macOS right now.")), column);
    const VolumeList& volumes = model_.volumes();
    for (size_t i = 0; i < volumes.size(); ++i) {
        column->addWidget(volumeRow(model_, volumes[i]));
        // Leaves out the divider after the last volume, so three volumes get two. back() is
        // reached only inside the loop, hence never on an empty list.
        if (volumes[i].id() != volumes.back().id()) {
            column->addWidget(makeDivider());
        }
    }
    return content;
}

} // namespace pelx
