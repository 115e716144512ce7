#pragma once

#include <stdexcept>
#include <string>

namespace pelx {

/// Why a stored action could not be read. `what()` says what was wrong ("Invalid number of keys
/// found, expected one.", a missing or mistyped key), `codingPath()` where ("steps[2]"); both are
/// for diagnosis only, never shown to the user.
class WorkflowDecodingError : public std::runtime_error {
public:
    WorkflowDecodingError(std::string codingPath, const std::string& description)
        : std::runtime_error(description), codingPath_(std::move(codingPath)) {}

    [[nodiscard]] const std::string& codingPath() const { return codingPath_; }

private:
    std::string codingPath_;
};

} // namespace pelx
