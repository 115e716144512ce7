#include "Platform/DialogWorkspace.h"

#include <QFileDialog>

namespace pelx {

std::optional<std::string> DialogWorkspace::chooseFolder(const std::string& prompt,
                                                         const std::string& message) {
    QFileDialog dialog(window_, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Local 8-bit keeps names that are not UTF-8 byte for byte.
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

} // namespace pelx
