#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace pelx {

/// What `FileScanner::run()` throws when the root cannot be scanned at all. It carries no
/// user text: the caller words the three cases itself.
class ScanError : public std::exception {
public:
    enum class Kind { rootNotFound, rootNotDirectory, rootUnreadable };

    [[nodiscard]] static ScanError rootNotFound(std::string path) {
        return {Kind::rootNotFound, std::move(path), 0};
    }
    [[nodiscard]] static ScanError rootNotDirectory(std::string path) {
        return {Kind::rootNotDirectory, std::move(path), 0};
    }
    /// `code` is the error number of the failed status call or opening.
    [[nodiscard]] static ScanError rootUnreadable(std::string path, int32_t code) {
        return {Kind::rootUnreadable, std::move(path), code};
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    /// The error number; 0 for the cases that carry none.
    [[nodiscard]] int32_t code() const { return code_; }
    /// The case name, for logs only.
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const ScanError& a, const ScanError& b) {
        return a.kind_ == b.kind_ && a.path_ == b.path_ && a.code_ == b.code_;
    }

private:
    ScanError(Kind kind, std::string path, int32_t code) : kind_(kind), path_(std::move(path)), code_(code) {}

    Kind kind_;
    std::string path_;
    int32_t code_;
};

} // namespace pelx
