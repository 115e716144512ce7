/*
 * Builds the startup volume card as a header row over a body, each held in a slot whose content is
 * replaced as a whole. The constructor lays out the fixed parts once, and from then on two methods
 * refill the slots: one for the title, one for the body. The picker's callback stores the chosen
 * days and refills the body alone, while the model's signals refill whichever slots show the data
 * that changed. The body takes the model's samples, narrows them to the period, and becomes either
 * a note or a chart with a row of tiles.
 */
#include "Features/History/HistoryVolumeCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>

#include "DesignSystem/Components/SectionTitle.h"
#include "DesignSystem/Components/StatTile.h"
#include "DesignSystem/Components/TextLabel.h"
#include "DesignSystem/TextStyle.h"
#include "Features/History/HistoryChart.h"
#include "Features/History/HistorySeries.h"
#include "Intelligence/Trend.h"
#include "Model/AppModel.h"
#include "Model/QtText.h"
#include "ScreenParts/ContentSlot.h"
#include "ScreenParts/SegmentedPicker.h"
#include "StorageAccounting/ByteFormat.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {
HistoryVolumeCard::HistoryVolumeCard(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), title_(new ContentSlot), body_(new ContentSlot) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(title_, 1, Qt::AlignTop);
    // The number beside each label is the segment's value in days, which the callback receives and
    // stores in range_ unchanged, with 0 standing for no limit.
    const std::vector<Segment> periods{
        {qt(L("All")), 0}, {qt(L("24 hours")), 1}, {qt(L("7 days")), 7}, {qt(L("30 days")), 30}};
    header->addWidget(segmentedPicker(QStringLiteral("history.range"), qt(L("Range")), 300, periods, range_,
                                      [this](int days) {
                                          range_ = days;
                                          rebuildBody();
                                      }),
                      0, Qt::AlignTop);
    stack->addLayout(header);
    stack->addWidget(body_);
    // Both slots start empty, so each is filled once here; after that only the picker and the
    // signals below refill them.
    rebuildTitle();
    rebuildBody();
    // A volume change touches both halves: the title shows the volume's name and the last tile its
    // free space.
    connect(&model_, &AppModel::volumesChanged, this, [this] {
        rebuildTitle();
        rebuildBody();
    });
    connect(&model_, &AppModel::monitoringStartChanged, this, &HistoryVolumeCard::rebuildTitle);
    connect(&model_, &AppModel::samplesChanged, this, &HistoryVolumeCard::rebuildBody);
}

void HistoryVolumeCard::rebuildTitle() {
    const std::optional<VolumeInfo> volume = model_.startupVolume();
    const std::optional<Date> start = model_.monitoringStart();
    // Without a monitoring start there is no date to put in the sentence, so the subtitle says
    // instead that nothing is recorded yet.
    const std::string subtitle = start ? L("Recorded by Pelx Clean since %@, while the application is open. "
                                           "Nothing exists before that date.",
                                           ByteFormat::dateTime(*start))
                                       : L("No sample recorded yet.");
    // With no startup volume known the name is empty, and the title is still shown.
    title_->setContent(
        new SectionTitle(qt(L("Used space on %@", volume ? volume->name : std::string())), qt(subtitle)));
}

void HistoryVolumeCard::rebuildBody() {
    // The current time is read anew on each rebuild, so a period such as 7 days slides forward
    // whenever samples arrive, not by a timer of its own.
    const std::vector<VolumeSample> samples =
        HistorySeries::inPeriod(model_.samples(), range_, std::chrono::system_clock::now());
    // Two samples are the least that give a difference between a first and a last one;
    // chartAndTiles relies on this check.
    if (samples.size() >= 2) {
        body_->setContent(chartAndTiles(samples));
        return;
    }
    auto* note =
        new TextLabel(qt(L("A trend needs at least two samples. One is recorded every 15 minutes while Pelx "
                           "Clean is open, and after each scan and cleanup.")),
                      textFont(TextStyle::callout), Token::textSecondary);
    note->setObjectName(QStringLiteral("history.fewSamples"));
    note->setWordWrap(true);
    // A fixed height gives the note room to stand centred where the chart would otherwise be.
    note->setFixedHeight(120);
    note->setAlignment(Qt::AlignCenter);
    body_->setContent(note);
}

// Builds a new widget for the body slot from samples already cut to the period. The list must not
// be empty, because the change tile reads its first and last element.
QWidget* HistoryVolumeCard::chartAndTiles(const std::vector<VolumeSample>& samples) const {
    auto* part = new QWidget;
    auto* stack = new QVBoxLayout(part);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* chart = new HistoryChart;
    chart->setSamples(samples);
    stack->addWidget(chart);

    const std::optional<double> trend = Trend::bytesPerDay(samples);
    const std::optional<VolumeInfo> volume = model_.startupVolume();
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // Adds one tile to the row with equal stretch, so the tiles share the width evenly. The name
    // only forms the object name, such as history.tile.free, and is not shown.
    const auto tile = [&](const char* name, const std::string& title, const std::string& value,
                          const std::optional<std::string>& detail) {
        auto* made = new StatTile(qt(title), qt(value), detail ? std::optional(qt(*detail)) : std::nullopt);
        made->setObjectName(QStringLiteral("history.tile.") + name);
        tiles->addWidget(made, 1, Qt::AlignTop);
    };
    tile("samples", L("Samples"), ByteFormat::count(int64_t(samples.size())), std::nullopt);
    // The difference between the end points alone: used space going from 200 GB to 203 GB gives +3
    // GB whatever happened in between, and a fall gives a negative value.
    tile("change", L("Change over the period"),
         HistorySeries::signedSize(samples.back().used() - samples.front().used()), std::nullopt);
    // The fit can be missing although the chart is shown: two samples pass the check in
    // rebuildBody, yet the tile then shows a dash and says what is needed. A fitted value loses
    // its fraction of a byte in the cast.
    tile("trend", L("Trend per day"), trend ? HistorySeries::signedSize(int64_t(*trend)) : "—",
         trend ? L("Least-squares fit of the samples") : L("Needs 3 samples over at least 6 hours"));
    // Taken from the volume rather than from the last sample, so it follows volumesChanged and
    // does not depend on the chosen period.
    tile("free", L("Free now"), ByteFormat::string(volume ? volume->available : 0), std::nullopt);
    stack->addLayout(tiles);
    return part;
}

} // namespace pelx
