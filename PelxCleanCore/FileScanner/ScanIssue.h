#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "Base/EnumNames.h"

namespace pelx {

/// One folder or entry that was not read fully, or a folder left without children because the
/// scan tree reached its size limits. Problems below the root are data, never exceptions.
struct ScanIssue {
    enum class Kind { permissionDenied, vanished, ioError, pathTooLong };

    std::string path; ///< absolute byte path, exactly as on disk
    Kind kind = Kind::ioError;
    int32_t code = 0; ///< the system error number (errno)

    /// The kind an error number gives: EPERM and EACCES permission denied, ENOENT and ENOTDIR
    /// vanished, ENAMETOOLONG path too long, anything else an I/O error.
    [[nodiscard]] static Kind kindForError(int code);
    /// The system's text for `code` (strerror).
    [[nodiscard]] std::string message() const;

    friend bool operator==(const ScanIssue&, const ScanIssue&) = default;
};

/// The case names, which are also how a kind is written as text.
inline constexpr EnumNames<ScanIssue::Kind, 4> scanIssueKindNames{{
    {ScanIssue::Kind::permissionDenied, "permissionDenied"},
    {ScanIssue::Kind::vanished, "vanished"},
    {ScanIssue::Kind::ioError, "ioError"},
    {ScanIssue::Kind::pathTooLong, "pathTooLong"},
}};

[[nodiscard]] constexpr std::string_view rawValue(ScanIssue::Kind kind) {
    return scanIssueKindNames.name(kind);
}
/// The kind whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<ScanIssue::Kind> scanIssueKindFromRawValue(std::string_view text) {
    return scanIssueKindNames.value(text);
}

/// JSON with keys "path", "kind" (the case name) and "code". Reading throws
/// nlohmann::json::exception on a missing key or an unknown kind.
void to_json(nlohmann::json& json, const ScanIssue& issue);
void from_json(const nlohmann::json& json, ScanIssue& issue);

} // namespace pelx

template <>
struct std::hash<pelx::ScanIssue> {
    size_t operator()(const pelx::ScanIssue& issue) const noexcept;
};
