#pragma once

#include <QWidget>

#include <vector>

#include "ScreenParts/Candidates/CandidateText.h"

namespace pelx {

/// The open explanation of a candidate row: one line per detail, the label (caption, semibold,
/// `textSecondary`) in a 150-point column, then the value (caption), wrapping onto as many
/// lines as it needs and selectable as text; 3 points between lines. Transparent: the row
/// beneath paints the background. Main thread.
class ExplanationBlock : public QWidget {
    Q_OBJECT
public:
    explicit ExplanationBlock(const std::vector<CandidateText::DetailLine>& lines, QWidget* parent = nullptr);
};

} // namespace pelx
