#include "Platform/DialogWorkspace.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "Platform/WindowCommands.h"

namespace pelx {

std::optional<std::string> DialogWorkspace::run(QFileDialog& dialog) {
    dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
    // The chooser blocks every other window while it is open: Quit must still reach the program.
    WindowCommands::shareWith(dialog, window_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    // Local 8-bit keeps names that are not UTF-8 byte for byte.
    return QFile::encodeName(chosen).toStdString();
}

std::optional<std::string> DialogWorkspace::chooseFolder(const std::string& prompt,
                                                         const std::string& message) {
    QFileDialog dialog(window_, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    return run(dialog);
}

std::optional<std::string> DialogWorkspace::chooseSaveLocation(const std::string& suggestedName) {
    QFileDialog dialog(window_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(suggestedName)));
    return run(dialog);
}

} // namespace pelx
