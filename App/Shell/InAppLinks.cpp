/*
 * Registers one process-wide handler for the program's URL scheme and answers the link it knows
 * with a message box. `QDesktopServices` calls `open` by its name, so the method must stay a slot
 * with that name.
 */
#include "Shell/InAppLinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

#include "CleanupPlanner/Permissions.h"
#include "StorageAccounting/Localizer.h"

namespace pelx {

namespace {

constexpr const char* scheme = "pelxclean";

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

void InAppLinks::install() {
    // The static's initialiser runs on the first call only, which is what makes later calls
    // harmless.
    static InAppLinks* handler = [] {
        auto* links = new InAppLinks; // lives as long as the process
        QDesktopServices::setUrlHandler(scheme, links, "open");
        return links;
    }();
    (void)handler;
}

void InAppLinks::open(const QUrl& link) {
    // The whole URL must match, not just the scheme.
    if (link != QUrl(qt(Permissions::fullDiskAccessSettingsURL()))) return;
    auto* page =
        new QMessageBox(QMessageBox::Information, qt(L("Full Disk Access")),
                        qt(L("Pelx Clean reads every folder your account can read. Linux has no separate "
                             "permission for this. A sandboxed installation (for example a Flatpak) reads "
                             "only the folders its sandbox settings allow: grant it access to your home "
                             "folder there, then choose Check Again.")),
                        QMessageBox::Ok, QApplication::activeWindow());
    page->setObjectName("readPermissionHelp");
    page->setWindowModality(page->parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    page->setAttribute(Qt::WA_DeleteOnClose);
    // `open` returns at once, so the page lives on the heap and deletes itself when closed.
    page->open();
}

} // namespace pelx
