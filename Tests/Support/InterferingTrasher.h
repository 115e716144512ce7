#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SafeDeletion/Trasher.h"

namespace pelx::test {

/// Delegates to another trasher after running `before` at every call: a change made between the
/// deletion engine's checks and the move, or anything a test wants to happen while an item is in hand.
class InterferingTrasher final : public Trasher {
public:
    InterferingTrasher(std::shared_ptr<Trasher> inner, std::function<void()> before)
        : inner_(std::move(inner)), before_(std::move(before)) {}
    Trash::Move trash(const std::string& path, const FileIdentity& expected,
                      const Trash::BeforeMove& beforeMove) override {
        before_();
        return inner_->trash(path, expected, beforeMove);
    }
    std::optional<TrashError> remove(const std::string& path, const FileIdentity& expected) override {
        before_();
        return inner_->remove(path, expected);
    }
    bool holdsInTrash(const std::string& path) const override { return inner_->holdsInTrash(path); }

private:
    std::shared_ptr<Trasher> inner_;
    std::function<void()> before_;
};

} // namespace pelx::test
