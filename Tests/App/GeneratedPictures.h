#pragma once

// Pictures made at test time for the similar-images search: two pictures, each with a smaller
// recompressed copy the search groups with it, and a third picture alone.
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <string>

namespace pelx::test {

/// A picture of large shapes in `hue`, with faint noise so it is not tiny on disk.
inline QImage shapesPicture(int hue, int seed) {
    QImage image(480, 360, QImage::Format_RGB32);
    QRandomGenerator noise{quint32(seed)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int band = ((x / 60) + (y / 90) * (hue % 3 + 1)) % 4;
            const QColor base =
                QColor::fromHsv((hue * 67 + band * 40) % 360, 160, 90 + band * 40 + (x * 40) / 480);
            const int jitter = int(noise.bounded(9)) - 4;
            image.setPixel(x, y,
                           qRgb(std::clamp(base.red() + jitter, 0, 255),
                                std::clamp(base.green() + jitter, 0, 255),
                                std::clamp(base.blue() + jitter, 0, 255)));
        }
    return image;
}

/// The pictures, written into `folder` (which must exist) when made.
struct SimilarPictures {
    std::string a, aSmall, b, bSmall;

    explicit SimilarPictures(const QString& folder)
        : a((folder + "/a.png").toStdString()), aSmall((folder + "/a-small.jpg").toStdString()),
          b((folder + "/b.png").toStdString()), bSmall((folder + "/b-small.jpg").toStdString()) {
        const QImage first = shapesPicture(1, 1), second = shapesPicture(5, 2);
        first.save(QString::fromStdString(a));
        first.scaled(360, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(QString::fromStdString(aSmall), "JPEG", 90);
        second.save(QString::fromStdString(b));
        second.scaled(360, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(QString::fromStdString(bSmall), "JPEG", 90);
        shapesPicture(9, 3).save(folder + "/alone.png");
    }
};

} // namespace pelx::test
