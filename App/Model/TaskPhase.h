#pragma once

#include <string>

namespace pelx {

/// The state of one long-running operation of the model: idle, running, done, or failed with a
/// localised message ready to be shown. Two phases are equal when they are the same case and,
/// for failures, carry equal messages. A plain value; any thread.
class TaskPhase {
public:
    enum class Kind { idle, running, done, failed };

    [[nodiscard]] static TaskPhase idle() { return TaskPhase(Kind::idle, {}); }
    [[nodiscard]] static TaskPhase running() { return TaskPhase(Kind::running, {}); }
    [[nodiscard]] static TaskPhase done() { return TaskPhase(Kind::done, {}); }
    [[nodiscard]] static TaskPhase failed(std::string message) {
        return TaskPhase(Kind::failed, std::move(message));
    }

    TaskPhase() = default;
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool isRunning() const { return kind_ == Kind::running; }
    /// The failure's message; empty for the other cases.
    [[nodiscard]] const std::string& message() const { return message_; }

    friend bool operator==(const TaskPhase&, const TaskPhase&) = default;

private:
    TaskPhase(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::idle;
    std::string message_;
};

} // namespace pelx
