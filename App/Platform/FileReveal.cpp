/*
 * Turns byte paths into file URIs, asks the file manager to select them, and opens the parent
 * folders when that is refused. Control runs through callbacks: the bus call reports its outcome
 * to the closure made in reveal, which then does the fallback.
 */
#include "Platform/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

#include <set>

#include "Platform/Files/PathComponents.h"

namespace pelx {

FileReveal::FileReveal(Unshown unshown)
    : FileReveal(
          &FileReveal::showItemsOverBus, [](const QUrl& url) { return QDesktopServices::openUrl(url); },
          std::move(unshown)) {}

FileReveal::FileReveal(ShowItems showItems, OpenUrl openUrl, Unshown unshown)
    : showItems_(std::move(showItems)), openUrl_(std::move(openUrl)), unshown_(std::move(unshown)) {}

QString FileReveal::fileUri(const std::string& path) {
    return QStringLiteral("file://") +
           QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding(QByteArrayLiteral("/")));
}

void FileReveal::showItemsOverBus(const QStringList& uris, std::function<void(bool accepted)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The watcher has no parent, so it deletes itself once the reply, an error or the 5-second
    // time-out has arrived.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         done(!finished->isError());
                         finished->deleteLater();
                     });
}

void FileReveal::reveal(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    QStringList uris;
    for (const std::string& path : paths) uris << fileUri(path);
    // The closure holds copies because the answer can come after reveal has returned.
    showItems_(uris, [paths, open = openUrl_, unshown = unshown_](bool accepted) {
        if (accepted) return;
        // A set opens each folder once, however many of the paths lie in it.
        std::set<std::string> folders;
        for (const std::string& path : paths) folders.insert(parentPath(path));
        for (const std::string& folder : folders) {
            if (!open(QUrl(fileUri(folder)))) unshown(folder);
        }
    });
}

} // namespace pelx
