#pragma once

// A generated home folder, scanned by a real model that keeps its history in memory: the
// folders and files the storage map, large-files and Trash tests look at. Files hold real
// bytes, so their allocated sizes follow their lengths.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "Model/AppModel.h"

namespace pelx::test {

class ScannedHome {
public:
    static constexpr int scanTimeoutMs = 60'000;

    ScannedHome() {
        // Largest first in each folder; Projects/many holds many small files, which the map pools.
        write("Movies/holiday.mp4", 3'000'000);
        write("Movies/trailer.mov", 1'200'000);
        write("Music/song.mp3", 700'000);
        write("Documents/report.pdf", 400'000);
        write("Documents/notes.txt", 20'000);
        write("Documents/Archive/old-photos.zip", 900'000);
        write("Pictures/beach.jpg", 500'000);
        write("Projects/app/src/main.cpp", 30'000);
        write("Projects/app/build/app.o", 250'000);
        for (int i = 0; i < 60; ++i) write("Projects/many/file" + std::to_string(i) + ".txt", 4'096);
        write("Downloads/installer.deb", 1'600'000, 400 * 86'400);
        trashItem("thrown-away.iso", 800'000);
        trashItem("old-letter.txt", 10'000);
    }

    [[nodiscard]] std::string home() const { return root_.path().toStdString(); }
    [[nodiscard]] std::string path(const std::string& relative) const { return home() + "/" + relative; }

    [[nodiscard]] std::unique_ptr<AppModel> scannedModel() const { return scannedModel(launchOptions()); }
    [[nodiscard]] std::unique_ptr<AppModel> scannedModel(const LaunchOptions& launch) const {
        auto model = std::make_unique<AppModel>(launch);
        model->startScan(home());
        if (!QTest::qWaitFor([&] { return model->scan().has_value() && !model->scanPhase().isRunning(); },
                             scanTimeoutMs))
            qFatal("the sandbox home was not scanned in time");
        return model;
    }
    [[nodiscard]] LaunchOptions launchOptions() const {
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home();
        return launch;
    }
    /// The node of a path below the home, from the model's current tree.
    [[nodiscard]] int32_t node(const AppModel& model, const std::string& relative) const {
        return model.scan()->tree->index(path(relative)).value();
    }

    /// A file of `bytes` real bytes, modified `ageSeconds` ago.
    void write(const std::string& relative, qint64 bytes, qint64 ageSeconds = 3'600) const {
        const QString file = root_.filePath(QString::fromStdString(relative));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
        out.write(QByteArray(static_cast<int>(bytes), 'x'));
        out.close();
        const time_t when = time(nullptr) - ageSeconds;
        const utimbuf times{when, when};
        utime(file.toLocal8Bit().constData(), &times);
    }

private:
    /// An item in the home Trash, with its information file.
    void trashItem(const std::string& name, qint64 bytes) const {
        write(".local/share/Trash/files/" + name, bytes);
        QFile info(root_.filePath(QString::fromStdString(".local/share/Trash/info/" + name + ".trashinfo")));
        QDir().mkpath(QFileInfo(info).path());
        if (!info.open(QIODevice::WriteOnly)) qFatal("cannot write trash info");
        info.write(("[Trash Info]\nPath=/tmp/" + name + "\nDeletionDate=2026-12-01T10:00:00\n").c_str());
    }

    QTemporaryDir root_;
};

} // namespace pelx::test
