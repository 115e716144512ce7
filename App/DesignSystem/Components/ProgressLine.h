#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;

namespace pelx {

class TextLine;

/// A running task: the title (callout, medium), a progress bar (indeterminate while the
/// fraction is absent, else the fraction clamped to 0…1, not a number as 0) and the detail
/// (caption, tabular digits, `textSecondary`, one line truncated in the middle), with a
/// "Cancel" button only when `onCancel` is given; padded 12 on a `surface` rounded rectangle
/// (radius 10) outlined in `hairline`. Main thread.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    ProgressLine(const QString& title, const QString& detail, std::optional<double> fraction,
                 std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    void setFraction(std::optional<double> fraction);

    /// Bar steps out of `barSteps` for a fraction; absent stays absent (indeterminate).
    static constexpr int barSteps = 1000;
    [[nodiscard]] static std::optional<int> barValue(std::optional<double> fraction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* bar_;
    TextLine* detail_;
};

} // namespace pelx
