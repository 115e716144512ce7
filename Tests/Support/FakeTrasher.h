/*
 * Replaces a real trasher in tests. A test sets the public fields before the deletion code runs
 * and reads `calls` or `wasCalledFor` afterwards; `trash` and `remove` record first, so calls that
 * fail are listed too. The mutex guards the call list alone, so the other fields must not change
 * while another thread is calling.
 */
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SafeDeletion/Trasher.h"

namespace pelx::test {

/// A trasher that touches nothing: it records every call and answers as configured.
class FakeTrasher final : public Trasher {
public:
    struct Call {
        std::string operation; ///< "trash" or "remove"
        std::string path;
    };

    std::map<std::string, TrashError> errors; ///< by path; others succeed
    bool reportsLocation = true;
    std::string trashPrefix = "/fake-trash/files/"; ///< what holdsInTrash accepts
    std::function<void(size_t callNumber)> onCall;  ///< runs inside each call, numbered from 1

    Trash::Move trash(const std::string& path, const FileIdentity&,
                      const Trash::BeforeMove& beforeMove) override {
        record("trash", path);
        Trash::Move move;
        // Without a slash `rfind` gives npos, and npos + 1 wraps to 0, so the whole path serves as
        // the name.
        const std::string location = "/fake-trash/files/" + path.substr(path.rfind('/') + 1);
        // A configured error wins before `beforeMove` is asked, and a refusal there becomes
        // ECANCELED. With `reportsLocation` off, the move ends with neither error nor location set
        // here.
        if (const auto it = errors.find(path); it != errors.end())
            move.error = it->second;
        else if (beforeMove && !beforeMove(location, TrashVolume{}, "2020-01-01T00:00:00"))
            move.error = TrashError::fromErrno(ECANCELED, "move", path);
        else if (reportsLocation)
            move.location = location;
        return move;
    }

    std::optional<TrashError> remove(const std::string& path, const FileIdentity&) override {
        record("remove", path);
        if (const auto it = errors.find(path); it != errors.end()) return it->second;
        return std::nullopt;
    }

    // The prefix alone does not count; a name has to follow it.
    bool holdsInTrash(const std::string& path) const override {
        return path.starts_with(trashPrefix) && path.size() > trashPrefix.size();
    }

    [[nodiscard]] std::vector<Call> calls() const {
        const std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }

    [[nodiscard]] bool wasCalledFor(const std::string& path) const {
        for (const Call& call : calls())
            if (call.path == path) return true;
        return false;
    }

private:
    void record(const char* operation, const std::string& path) {
        size_t number = 0;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            calls_.push_back({operation, path});
            number = calls_.size();
        }
        // Runs after the lock is released, so the callback can use `calls` without a deadlock.
        if (onCall) onCall(number);
    }

    mutable std::mutex lock_;
    std::vector<Call> calls_;
};

} // namespace pelx::test
