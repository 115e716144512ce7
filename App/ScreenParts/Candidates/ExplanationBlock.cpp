/*
 * Lays out label and value pairs in a two-column grid, one grid row per line in the order given.
 * The label column keeps its width while the value column takes the rest and wraps.
 */
#include "ScreenParts/Candidates/ExplanationBlock.h"

#include <QGridLayout>

#include "DesignSystem/Components/TextLabel.h"

namespace pelx {

namespace {

constexpr int labelWidth = 150;

} // namespace

ExplanationBlock::ExplanationBlock(const std::vector<CandidateText::DetailLine>& lines, QWidget* parent)
    : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnMinimumWidth(0, labelWidth);
    grid->setColumnStretch(1, 1);
    const QFont caption = textFont(TextStyle::caption);
    int row = 0;
    for (const CandidateText::DetailLine& line : lines) {
        auto* label = new TextLabel(QString::fromStdString(line.label),
                                    textFont(TextStyle::caption, QFont::DemiBold), Token::textSecondary);
        // Together with the column's minimum width this holds the column at 150, so a long label
        // cannot push the values of its block out of line with those of other rows.
        label->setFixedWidth(labelWidth);
        auto* value = new TextLabel(QString::fromStdString(line.value), caption, std::nullopt);
        // Ignoring the width hint lets a long value wrap in the space there is instead of widening
        // the whole block.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setWordWrap(true); // after the policy, which it extends with height-for-width
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Top alignment keeps the label beside the first line of a value that wraps.
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    }
}

} // namespace pelx
