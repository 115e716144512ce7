#pragma once

// What the screen tests share: a generated home folder for the model, a real model over it
// with the history in memory, and pictures of a screen in both appearances when
// PELX_GRAB_DIR names a folder (for looking at them, never compared).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

#include "DesignSystem/Appearance.h"
#include "Model/AppModel.h"

namespace pelx::test {

/// A home folder of its own, filled by the test.
class GeneratedHome {
public:
    GeneratedHome() : root_(QDir::tempPath() + "/pelx-home-XXXXXX") {}

    [[nodiscard]] std::string path() const { return root_.path().toStdString(); }

    /// A file of `bytes` non-zero bytes at `relative`, its folders created.
    std::string file(const std::string& relative, qint64 bytes) const {
        const QString full = root_.path() + "/" + QString::fromStdString(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        if (out.open(QIODevice::WriteOnly)) out.write(QByteArray(static_cast<int>(bytes), 'x'));
        return full.toStdString();
    }
    /// A program of `bytes` bytes at `relative`: a file that starts as an executable's does, so that
    /// it reads as a binary and never as a script to be read for what it starts.
    std::string program(const std::string& relative, qint64 bytes) const {
        const std::string full = file(relative, bytes);
        QFile out(QString::fromStdString(full));
        if (out.open(QIODevice::ReadWrite))
            out.write("\x7f"
                      "ELF",
                      4);
        return full;
    }
    /// An empty folder at `relative`.
    std::string folder(const std::string& relative) const {
        const QString full = root_.path() + "/" + QString::fromStdString(relative);
        QDir().mkpath(full);
        return full.toStdString();
    }

private:
    QTemporaryDir root_;
};

/// A model of `home` with the history in memory and onboarding skipped.
inline std::unique_ptr<AppModel> modelOf(const GeneratedHome& home) {
    LaunchOptions launch;
    launch.home = home.path();
    launch.storePath = "memory";
    launch.skipOnboarding = true;
    return std::make_unique<AppModel>(launch);
}

/// Saves `widget` as <PELX_GRAB_DIR>/<name>-light.png and -dark.png when that variable is set.
inline void grab(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("PELX_GRAB_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    Appearance& appearance = Appearance::shared();
    const ColorScheme before = appearance.scheme();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        appearance.setScheme(scheme);
        QApplication::processEvents();
        widget.grab().save(folder + "/" + name + (scheme == ColorScheme::light ? "-light.png" : "-dark.png"));
    }
    appearance.setScheme(before);
}

} // namespace pelx::test
