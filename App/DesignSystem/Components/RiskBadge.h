#pragma once

#include <QWidget>

#include "CleanupPlanner/Risk.h"
#include "DesignSystem/Tokens.h"

namespace pelx {

/// A capsule naming a risk: its symbol and `title(risk)` in caption, medium weight, in the risk's
/// colour, over the same colour at 13% opacity. Main thread.
class RiskBadge : public QWidget {
    Q_OBJECT
public:
    explicit RiskBadge(Risk risk, QWidget* parent = nullptr);

    [[nodiscard]] static Token riskToken(Risk risk);
    [[nodiscard]] static const char* riskSymbol(Risk risk);
    /// The capsule's fill: the risk colour at opacity 0.13.
    [[nodiscard]] static QColor background(Risk risk);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Risk risk_;
};

} // namespace pelx
