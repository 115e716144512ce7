/*
 * Decodes the text as UTF-8, then doubles each ampersand: "A&B" becomes "A&&B".
 */
#include "DesignSystem/ActionText.h"

namespace pelx {

QString actionText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace pelx
