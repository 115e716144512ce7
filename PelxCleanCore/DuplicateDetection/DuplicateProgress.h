#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelx {

/// The polled state of a duplicate search.
struct DuplicateProgress {
    /// The stages in the order a search passes through them.
    enum class Stage { grouping, sampling, hashing, done };

    Stage stage = Stage::grouping;
    int filesDone = 0;       ///< files finished in the current stage
    int filesTotal = 0;      ///< files to handle in the current stage
    int64_t bytesHashed = 0; ///< bytes read by full hashing so far

    friend bool operator==(const DuplicateProgress&, const DuplicateProgress&) = default;
};

/// The case name, which is also how the stage is stored as text.
[[nodiscard]] constexpr std::string_view rawValue(DuplicateProgress::Stage stage) {
    using enum DuplicateProgress::Stage;
    switch (stage) {
    case grouping:
        return "grouping";
    case sampling:
        return "sampling";
    case hashing:
        return "hashing";
    case done:
        return "done";
    }
    return "grouping";
}

/// The stage whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<DuplicateProgress::Stage> stageFromRawValue(std::string_view text) {
    using enum DuplicateProgress::Stage;
    for (auto stage : {grouping, sampling, hashing, done})
        if (rawValue(stage) == text) return stage;
    return std::nullopt;
}

} // namespace pelx
