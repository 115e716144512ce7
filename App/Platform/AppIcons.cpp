/*
 * Answers icon requests from painting code at once from a table of finished pixmaps, and hands
 * what is missing to a one-thread pool. The worker finds and decodes the file into a QImage under
 * the theme's lock. A queued call then carries it to the main thread, which alone touches both
 * tables, makes the pixmap and emits loaded().
 */
#include "Platform/AppIcons.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaObject>

#include "Platform/Files/RegularFile.h"

namespace pelx {

namespace {

/// An application icon past this is no icon: the largest themes' biggest PNGs stay under 1 MiB.
constexpr uint64_t iconLimit = 4 << 20;

QString cacheKey(const std::string& key, int side) {
    // The separator keeps key and size apart: without it, "app1" at 6 and "app" at 16 would share
    // an entry.
    return QString::fromStdString(key) + QLatin1Char('\n') + QString::number(side);
}

} // namespace

AppIcons::AppIcons(IconTheme::Places places, QObject* parent)
    : QObject(parent), theme_(std::make_shared<IconTheme>(std::move(places))) {
    // One thread: the theme keeps what it read, and icons are few and small.
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("Application icons"));
}

AppIcons::~AppIcons() {
    // Loads still queued are dropped here, so only the running one is waited for.
    pool_.clear();
    pool_.waitForDone();
}

AppIcons& AppIcons::shared() {
    static AppIcons* instance = new AppIcons(IconTheme::ofDesktop()); // lives as long as the process
    return *instance;
}

QImage AppIcons::load(IconTheme& theme, const std::string& key, int side) {
    const std::string file = theme.find(key, side);
    if (file.empty()) return {};
    const std::optional<std::string> bytes =
        RegularFile::read(file, iconLimit, RegularFile::FinalLink::follow);
    if (!bytes) return {};
    QByteArray data(bytes->data(), qsizetype(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (natural.isEmpty()) return {};
    // Fits the square with the shape kept: 512 × 256 for side 48 decodes to 48 × 24.
    reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
}

QPixmap AppIcons::pixmap(const std::string& key, int side) {
    if (key.empty() || side <= 0) return {};
    const QString id = cacheKey(key, side);
    if (const auto found = icons_.constFind(id); found != icons_.constEnd()) return *found;
    if (loading_.contains(id)) return {};
    loading_.insert(id);
    pool_.start([this, key, side, id] {
        QImage image;
        {
            const std::lock_guard guard(themeLock_);
            image = load(*theme_, key, side);
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, image] {
                loading_.remove(id);
                // A null pixmap is stored too, so a missing icon is not searched for at each
                // repaint.
                icons_.insert(id, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
                emit loaded();
            },
            Qt::QueuedConnection);
    });
    return {};
}

} // namespace pelx
