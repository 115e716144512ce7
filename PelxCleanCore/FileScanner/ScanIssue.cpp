/*
 * Classifies error numbers and gives scan issues their text, JSON form and hash. The kind is
 * written to JSON by name, so its numeric value does not matter there.
 */
#include "FileScanner/ScanIssue.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>

namespace pelx {

ScanIssue::Kind ScanIssue::kindForError(int code) {
    switch (code) {
    case EPERM:
    case EACCES:
        return Kind::permissionDenied;
    case ENOENT:
    case ENOTDIR:
        return Kind::vanished;
    case ENAMETOOLONG:
        return Kind::pathTooLong;
    default:
        return Kind::ioError;
    }
}

// Copied into a string at once, since a later strerror call may overwrite its buffer.
std::string ScanIssue::message() const { return std::strerror(code); }

void to_json(nlohmann::json& json, const ScanIssue& issue) {
    json = nlohmann::json{{"path", issue.path}, {"kind", rawValue(issue.kind)}, {"code", issue.code}};
}

void from_json(const nlohmann::json& json, ScanIssue& issue) {
    const auto kind = scanIssueKindFromRawValue(json.at("kind").get<std::string>());
    // Checked before any assignment, so an unknown kind leaves `issue` unchanged.
    if (!kind) throw nlohmann::json::other_error::create(501, "unknown scan issue kind", &json);
    issue.path = json.at("path").get<std::string>();
    issue.kind = *kind;
    issue.code = json.at("code").get<int32_t>();
}

} // namespace pelx

size_t std::hash<pelx::ScanIssue>::operator()(const pelx::ScanIssue& issue) const noexcept {
    size_t seed = std::hash<std::string>{}(issue.path);
    // The shifted seed makes each step depend on the fields before it, so equal values in
    // different fields do not simply cancel out.
    seed ^=
        std::hash<int>{}(static_cast<int>(issue.kind)) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    seed ^= std::hash<int32_t>{}(issue.code) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
