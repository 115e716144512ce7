#pragma once

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Model/AppModel.h"
#include "Model/TestGate.h"
#include "Support/PrivateMounts.h"
#include "Support/TempDir.h"

namespace pelx::test {

/// A home whose Desktop ("Desk") and Downloads ("Down") are real FUSE mounts that never answer,
/// in a private mount namespace (`unavailable` says why not where the machine allows none), and
/// a model on it. The model's questions of those disks, asked through its volume sources, are
/// answered at once as silent until `hold`, so its start leaves none waiting; from then on they
/// wait at `gate`, under a time-out no test reaches.
///
/// `revealsNoWait` tells whether the main thread asked those disks since `hold`: a question
/// asked with the default sources stays in the kernel, and a later question of the same disk
/// waits for its answer instead of being asked, so none reaches the gate. It asks again in the
/// background and waits for one to reach the gate, so between `hold` and it nothing but the work
/// under test may ask those disks in the background (a question held at the gate would be
/// waited for the same way). Everything is let through at the end.
class SilentUserFolders {
public:
    SilentUserFolders() {
        home = root.makeDir("home");
        desk = root.makeDir("home/Desk");
        down = root.makeDir("home/Down");
        root.writeFile("home/.config/user-dirs.dirs",
                       "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOWNLOAD_DIR=\"$HOME/Down\"\n");
    }
    ~SilentUserFolders() { release(); }
    SilentUserFolders(const SilentUserFolders&) = delete;
    SilentUserFolders& operator=(const SilentUserFolders&) = delete;

    /// Mounts the disks and makes the model, its start read; why not where mounts cannot be made.
    [[nodiscard]] std::optional<std::string> start() {
        for (const std::string& target : {desk, down})
            if (std::optional<std::string> why = mounts.mountSilent(target)) return why;
        ModelServices services;
        services.volumeSources.networkTimeout = std::chrono::minutes(10);
        services.volumeSources.space = [gate = gate, held = held, desk = desk, down = down](
                                           const std::string& path) -> std::optional<FileSystemSpace> {
            if (path != desk && path != down) return FileSystemSpace::of(path);
            if (!*held) return std::nullopt;
            gate->pass();
            return FileSystemSpace::of(path);
        };
        LaunchOptions launch;
        launch.storePath = "memory";
        launch.home = home;
        model = std::make_unique<AppModel>(launch, services);
        if (!QTest::qWaitFor([&] { return model->userFolders().has_value(); }, 60'000))
            return "the model's start did not read the home's folders";
        return std::nullopt;
    }

    /// From now on the model's questions of the disks wait at the gate.
    void hold() { *held = true; }

    /// True once a question of the model's, asked in the background, reached the gate.
    [[nodiscard]] bool revealsNoWait() {
        model->loadDownloads(true);
        return QTest::qWaitFor([&] { return gate->arrivals() > 0; }, 60'000);
    }

    /// The disks gone (their folders left as they were) and every question let through.
    void release() {
        mounts.hangUp();
        for (const std::string& target : {desk, down}) (void)mounts.unmount(target);
        gate->open();
    }

    TempDir root;
    std::string home;
    std::string desk;
    std::string down;
    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    std::unique_ptr<AppModel> model;

private:
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    PrivateMounts mounts;
};

} // namespace pelx::test
