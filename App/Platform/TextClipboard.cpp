#include "Platform/TextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "Platform/FileReveal.h"

namespace pelx::TextClipboard {

void copyPath(const std::string& path) {
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(path));
    // Encoded from the bytes, not from the repaired text, so the URL names this very file.
    data->setData(QStringLiteral("text/uri-list"), FileReveal::fileUri(path).toLatin1() + "\r\n");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);
}

void copyText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

} // namespace pelx::TextClipboard
