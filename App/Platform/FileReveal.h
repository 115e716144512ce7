#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace pelx {

/// Shows items in the desktop's file manager with the items selected, through
/// org.freedesktop.FileManager1.ShowItems on the session bus; when no file manager answers, it
/// opens each item's parent folder with the desktop's default handler instead, and when that
/// fails too it says which folder could not be shown. Nothing checks first that the items exist.
/// Every step is replaceable so tests need no desktop. Main thread.
class FileReveal {
public:
    /// Sends ShowItems for file URIs and reports later, on the main thread, whether a file
    /// manager accepted them.
    using ShowItems = std::function<void(const QStringList& uris, std::function<void(bool accepted)> done)>;
    /// Opens a folder URL with the desktop's default handler; false when none took it.
    using OpenUrl = std::function<bool(const QUrl& url)>;
    /// Told the byte path of a folder that neither the file manager nor the default handler showed.
    using Unshown = std::function<void(const std::string& folder)>;

    explicit FileReveal(Unshown unshown);
    FileReveal(ShowItems showItems, OpenUrl openUrl, Unshown unshown);

    void reveal(const std::vector<std::string>& paths);

    /// The file URI of a byte path, every byte kept: bytes outside the URI's unreserved set are
    /// percent-encoded, so a name that is not UTF-8 still names the same file.
    [[nodiscard]] static QString fileUri(const std::string& path);

    /// The bus call itself.
    static void showItemsOverBus(const QStringList& uris, std::function<void(bool accepted)> done);

private:
    ShowItems showItems_;
    OpenUrl openUrl_;
    Unshown unshown_;
};

} // namespace pelx
