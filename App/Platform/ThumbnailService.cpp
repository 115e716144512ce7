#include "Platform/ThumbnailService.h"

#include <QMetaObject>
#include <QPointer>

#include <sys/stat.h>

#include "Platform/Images/ImageDecoder.h"

namespace pelx {

namespace {

// About 64 MiB of pictures: a few hundred thumbnails of a grid at 2× scale.
constexpr int cacheKilobytes = 64 * 1024;

// The cache key, or nothing when the file cannot be looked at (then nothing is cached).
std::optional<QString> cacheKey(const std::string& path, int side) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return QString::fromLatin1(QByteArray::fromStdString(path).toHex()) +
           QStringLiteral(":%1:%2.%3:%4")
               .arg(side)
               .arg(qint64(status.st_mtim.tv_sec))
               .arg(qint64(status.st_mtim.tv_nsec))
               .arg(qint64(status.st_size));
}

} // namespace

QImage ThumbnailService::decodeWithCore(const std::string& path, int side) {
    const auto decoded = ImageDecoder::decode(path, side);
    if (!decoded || decoded->thumbnail.isEmpty()) return {};
    const Thumbnail& picture = decoded->thumbnail;
    return QImage(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                  QImage::Format_RGB888)
        .copy();
}

ThumbnailService::ThumbnailService(Decoder decoder, int threads, QObject* parent)
    : QObject(parent), decoder_(std::move(decoder)), cache_(cacheKilobytes) {
    pool_.setMaxThreadCount(threads);
    pool_.setObjectName(QStringLiteral("Thumbnails"));
    // The core's decoder loads libvips at its first picture, on a pool thread: loading it here
    // would hold the main thread while the first screen with thumbnails is built.
}

ThumbnailService::~ThumbnailService() {
    pool_.clear();
    pool_.waitForDone();
}

ThumbnailService& ThumbnailService::shared() {
    static ThumbnailService* instance = new ThumbnailService; // lives as long as the process
    return *instance;
}

void ThumbnailService::request(const std::string& path, int side, QObject* context,
                               std::function<void(QImage)> done) {
    QPointer<QObject> target(context);
    pool_.start([this, path, side, target, done = std::move(done)] {
        const std::optional<QString> key = cacheKey(path, side);
        QImage image;
        bool cached = false;
        if (key) {
            const std::lock_guard guard(cacheLock_);
            if (const QImage* found = cache_.object(*key)) {
                image = *found;
                cached = true;
            }
        }
        if (!cached) {
            image = decoder_(path, side);
            if (key) {
                const std::lock_guard guard(cacheLock_);
                cache_.insert(*key, new QImage(image), std::max<int>(1, int(image.sizeInBytes() / 1024)));
            }
        }
        // Whether the requester still exists is decided on the main thread, where widgets are
        // deleted: tested here, it could be deleted between the test and the post.
        QMetaObject::invokeMethod(
            this,
            [target, done, image] {
                if (target) done(image);
            },
            Qt::QueuedConnection);
    });
}

} // namespace pelx
