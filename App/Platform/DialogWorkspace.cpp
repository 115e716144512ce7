#include "Platform/DialogWorkspace.h"

#include <QFileDialog>

namespace pelx {

namespace {

/// Runs `dialog` modally; the first path it gives, nothing when it is dismissed.
std::optional<std::string> chosenPath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Local 8-bit keeps names that are not UTF-8 byte for byte.
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

} // namespace

std::optional<std::string> DialogWorkspace::chooseFolder(const std::string& prompt,
                                                         const std::string& message) {
    QFileDialog dialog(window_, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    return chosenPath(dialog);
}

std::optional<std::string> DialogWorkspace::chooseSaveLocation(const std::string& suggestedName) {
    QFileDialog dialog(window_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(suggestedName)));
    return chosenPath(dialog);
}

} // namespace pelx
