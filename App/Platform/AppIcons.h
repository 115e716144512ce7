#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <string>

#include "Platform/IconTheme.h"

namespace pelx {

/// The icons the desktop shows for applications, loaded on a thread of its own and kept for the
/// process: an icon key is a name looked up in the desktop's icon theme (`IconTheme`) or an
/// absolute path, loaded as that file. Icon files are outside input: only a regular file of at
/// most a few MiB is decoded, and anything else counts as not found. Nothing is read on the
/// calling thread, and every place is asked through a place resolver (`IconTheme::find`), so a
/// folder on a disk that does not answer costs one load its time-out and holds no later load.
class AppIcons : public QObject {
    Q_OBJECT
public:
    explicit AppIcons(IconTheme::Places places, QObject* parent = nullptr);
    /// Waits for the load under way; its answer is dropped.
    ~AppIcons() override;

    /// The service of the application, on the places of this session (`IconTheme::ofDesktop`,
    /// read at its first use). Main thread.
    [[nodiscard]] static AppIcons& shared();

    /// The icon `key` names, at most `side` × `side` device pixels: a null pixmap while it loads
    /// (the first ask starts the load) and when none is found, where the caller draws its
    /// stand-in. Main thread.
    [[nodiscard]] QPixmap pixmap(const std::string& key, int side);

    /// The file `key` names for `side` pixels and its picture, decoded to fit that square; a null
    /// image when none. Reads the disk; any thread, one call at a time on one `theme`.
    [[nodiscard]] static QImage load(IconTheme& theme, const std::string& key, int side);

signals:
    /// An icon asked for was loaded, found or not: whatever shows icons paints again.
    void loaded();

private:
    std::mutex themeLock_;
    std::shared_ptr<IconTheme> theme_; // used under themeLock_, on the pool
    QHash<QString, QPixmap> icons_;    // main thread: the keys loaded, null when none was found
    QSet<QString> loading_;            // main thread
    QThreadPool pool_;                 // last: destroyed, and so waited for, first
};

} // namespace pelx
