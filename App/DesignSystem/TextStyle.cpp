#include "DesignSystem/TextStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>

namespace pelx {

namespace {

struct Role {
    double ratio; // point size relative to body text
    QFont::Weight weight;
};

// Body text is the desktop's own size; the other roles keep the proportions of a 13-point body
// (title 2 at 17, title 3 at 15, callout 12, captions 10) so the hierarchy survives any setting.
Role role(TextStyle style) {
    switch (style) {
    case TextStyle::title2:
        return {17.0 / 13.0, QFont::Normal};
    case TextStyle::title3:
        return {15.0 / 13.0, QFont::Normal};
    case TextStyle::headline:
        return {1.0, QFont::DemiBold};
    case TextStyle::body:
        return {1.0, QFont::Normal};
    case TextStyle::callout:
        return {12.0 / 13.0, QFont::Normal};
    case TextStyle::caption:
        return {10.0 / 13.0, QFont::Normal};
    case TextStyle::caption2:
        return {9.5 / 13.0, QFont::Normal};
    }
    return {1.0, QFont::Normal};
}

} // namespace

bool hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero)) return false;
    return true;
}

QFont textFont(TextStyle style, std::optional<QFont::Weight> weight, bool tabularDigits) {
    const Role chosen = role(style);
    QFont font = QApplication::font();
    const qreal body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(body * chosen.ratio);
    font.setWeight(weight.value_or(chosen.weight));
    if (tabularDigits && !hasTabularDigits(font)) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(font.pointSizeF());
        fixed.setWeight(font.weight());
        return fixed;
    }
    return font;
}

} // namespace pelx
