#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Model/TestGate.h"
#include "StorageAccounting/VolumeSources.h"
#include "Support/TempDir.h"

namespace pelx::test {

/// Volume sources in which each of `folders` is a FUSE mount whose server never answers: its
/// capacity query waits until `release` (or the fixture's end), as `statvfs` on a dead mount
/// does. The folders themselves stay ordinary folders, so whatever the model does not leave
/// alone on them succeeds and shows. Release before anything that waits for the queries ends.
class DeadMounts {
public:
    DeadMounts(const std::vector<std::string>& folders, std::chrono::milliseconds timeout) {
        std::string table = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
        int id = 100;
        for (const std::string& folder : folders) {
            table += std::to_string(id) + " 22 0:" + std::to_string(id) + " / " + folder +
                     " rw - fuse.sshfs host:/ rw\n";
            ++id;
        }
        dir_.writeFile("proc/self/mountinfo", table);
        sources.procRoot = dir_ / "proc";
        sources.networkTimeout = timeout;
        sources.space = [gate = gate_, folders](const std::string& path) -> std::optional<FileSystemSpace> {
            if (std::ranges::find(folders, path) != folders.end()) gate->pass();
            return FileSystemSpace{1000, 500, false};
        };
    }
    ~DeadMounts() { release(); }
    DeadMounts(const DeadMounts&) = delete;
    DeadMounts& operator=(const DeadMounts&) = delete;

    void release() { gate_->open(); }

    VolumeSources sources;

private:
    TempDir dir_;
    std::shared_ptr<TestGate> gate_ = std::make_shared<TestGate>();
};

} // namespace pelx::test
