#include "ScreenParts/ModelSheet.h"

#include <QPushButton>

#include "Platform/WindowCommands.h"

namespace pelx {

ModelSheet::ModelSheet(QWidget* window, std::function<void(int)> closedByUser)
    : QDialog(window), closedByUser_(std::move(closedByUser)) {
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void ModelSheet::setDefaultButton(QPushButton* button) { default_ = button; }

void ModelSheet::present() {
    // QDialog makes the first auto-default button the default when it is shown; with every
    // auto-default off, Return reaches only a button chosen on purpose.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(button == default_);
    }
    // The window's application-wide commands (Quit) would be blocked with the window.
    WindowCommands::shareWith(*this, parentWidget());
    open();
}

void ModelSheet::closeForState() {
    closedForState_ = true;
    done(QDialog::Rejected);
}

void ModelSheet::done(int result) {
    // Telling the state may make it close the sheet from within (closeForState): that inner
    // call returns here, and the sheet closes once below.
    if (closing_) return;
    closing_ = true;
    if (!closedForState_ && closedByUser_) closedByUser_(result);
    QDialog::done(result);
}

} // namespace pelx
