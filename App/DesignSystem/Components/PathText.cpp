/*
 * Shows a file's parent folder in a `TextLine`. The text is computed once, at construction, and
 * `parentPath` works on the raw path before the home folder is shortened.
 */
#include "DesignSystem/Components/PathText.h"

#include "Platform/Files/PathComponents.h"
#include "StorageAccounting/PathDisplay.h"

namespace pelx {

QString PathText::folderText(const std::string& path) {
    return QString::fromStdString(abbreviatingHome(parentPath(path)));
}

PathText::PathText(const std::string& path, QWidget* parent) : TextLine(folderText(path), parent) {
    setTextFont(textFont(TextStyle::caption));
    setToken(Token::textSecondary);
    setElide(Qt::ElideMiddle);
    setToolTip(QString::fromStdString(path));
}

} // namespace pelx
