#include "Platform/TextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelx::TextClipboard {

void copy(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

} // namespace pelx::TextClipboard
