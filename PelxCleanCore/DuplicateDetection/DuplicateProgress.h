#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Base/EnumNames.h"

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

/// The case names, which are also how a stage is stored as text.
inline constexpr EnumNames<DuplicateProgress::Stage, 4> duplicateStageNames{{
    {DuplicateProgress::Stage::grouping, "grouping"},
    {DuplicateProgress::Stage::sampling, "sampling"},
    {DuplicateProgress::Stage::hashing, "hashing"},
    {DuplicateProgress::Stage::done, "done"},
}};

[[nodiscard]] constexpr std::string_view rawValue(DuplicateProgress::Stage stage) {
    return duplicateStageNames.name(stage);
}
/// The stage whose case name is exactly `text`, else nothing.
[[nodiscard]] constexpr std::optional<DuplicateProgress::Stage> stageFromRawValue(std::string_view text) {
    return duplicateStageNames.value(text);
}

} // namespace pelx
