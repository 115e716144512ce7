/*
 * Builds a sheet that explains, in two wrapped paragraphs under a heading, what decides which
 * files can be read. It only informs: its one button closes it.
 */
#include "Shell/ReadPermissionsHelp.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "DesignSystem/Components/TextLabel.h"
#include "Model/QtText.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr int textWidth = 460;

} // namespace

ReadPermissionsHelp::ReadPermissionsHelp(QWidget* window) : ModelSheet(window, {}) {
    setObjectName("readPermissions");
    setWindowTitle(qt(L("Read permissions")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    // The heading reads the window title back, so the title has to be set before this.
    layout->addWidget(
        new TextLabel(windowTitle(), textFont(TextStyle::title3, QFont::DemiBold), std::nullopt));
    // The paragraphs are kept as keys and looked up by `L` inside the loop, one label for each.
    for (const char* paragraph :
         {textKey(
              "Pelx Clean reads files with your account's own permissions. Folders your account cannot read "
              "are skipped, counted as unreadable, and named in the scan's limitations."),
          textKey("When Pelx Clean is installed as a confined package (Flatpak or Snap), it sees only the "
                  "folders "
                  "that package may use. Grant it access to your home folder with your desktop's permission "
                  "settings for applications, then scan again.")}) {
        auto* text = new TextLabel(qt(L(paragraph)), textFont(TextStyle::callout), Token::textSecondary);
        text->setWordWrap(true);
        // A fixed width gives both paragraphs the same line length, and the wrapped text grows in
        // height instead of widening the sheet.
        text->setFixedWidth(textWidth);
        layout->addWidget(text);
    }
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes the button box emit `accepted`, which is connected below to close the
    // dialog.
    QPushButton* done = buttons->addButton(qt(L("Done")), QDialogButtonBox::AcceptRole);
    done->setObjectName("readPermissions.done");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setDefaultButton(done);
}

} // namespace pelx
