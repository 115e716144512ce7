#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <string>

namespace pelx {

/// Thumbnails of files, made on a small pool of its own and handed back on the main thread.
/// A result is cached by path, side and the file's modification time (read on the worker), so a
/// changed file is made again; failures are cached the same way, so a file that is not a
/// picture is tried once per change. Nothing is decoded on the calling thread.
class ThumbnailService : public QObject {
    Q_OBJECT
public:
    /// Makes the thumbnail of the file at `path` with a longer side of at most `side` pixels,
    /// or a null image. Runs on the pool's threads, several at once.
    using Decoder = std::function<QImage(const std::string& path, int side)>;

    /// The core's image decoder (libvips; regular files only, never enlarged, upright).
    [[nodiscard]] static QImage decodeWithCore(const std::string& path, int side);

    explicit ThumbnailService(Decoder decoder = &ThumbnailService::decodeWithCore, int threads = 2,
                              QObject* parent = nullptr);
    /// Waits for the requests under way; their answers are dropped.
    ~ThumbnailService() override;

    /// The shared service of the application, with the core's decoder. Main thread.
    [[nodiscard]] static ThumbnailService& shared();

    /// Asks for the thumbnail of `path` at `side` pixels; `done` runs later on the main thread
    /// with the image, or a null image when none can be made, and never when `context` is gone
    /// by then (decided on the main thread). Callable from the main thread; `context` lives there.
    void request(const std::string& path, int side, QObject* context, std::function<void(QImage)> done);

private:
    Decoder decoder_;
    std::mutex cacheLock_;
    QCache<QString, QImage> cache_; // under cacheLock_; cost in kilobytes
    QThreadPool pool_;              // last: destroyed, and so waited for, first
};

} // namespace pelx
