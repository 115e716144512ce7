#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace pelx {

/// A fixed two-way table between the cases of an enumeration and their names: the text by which
/// a case is written to files, databases and reports and read back. Declare one per enumeration
/// as a constant, listing every case once:
///
///     inline constexpr EnumNames<Mode, 2> modeNames{{{Mode::fast, "fast"}, {Mode::thorough, "thorough"}}};
///
/// The table is built at compile time, and a case or a name listed twice fails the build. Names
/// are matched exactly: case-sensitive, nothing trimmed. Pure; any thread.
template <typename Enum, size_t Count>
class EnumNames {
public:
    using Entry = std::pair<Enum, std::string_view>;

    consteval EnumNames(const Entry (&entries)[Count]) {
        for (size_t i = 0; i < Count; ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (entries[j].first == entries[i].first) throw "a case is listed twice";
                if (entries[j].second == entries[i].second) throw "a name is listed twice";
            }
            entries_[i] = entries[i];
        }
    }

    /// The name of `value`; empty for a value the table does not list (never a declared case).
    [[nodiscard]] constexpr std::string_view name(Enum value) const {
        for (const Entry& entry : entries_)
            if (entry.first == value) return entry.second;
        return {};
    }

    /// Every case, in the order listed.
    [[nodiscard]] constexpr std::array<Enum, Count> values() const {
        std::array<Enum, Count> out{};
        for (size_t i = 0; i < Count; ++i) out[i] = entries_[i].first;
        return out;
    }

    /// The case whose name is exactly `text`, else nothing.
    [[nodiscard]] constexpr std::optional<Enum> value(std::string_view text) const {
        for (const Entry& entry : entries_)
            if (entry.second == text) return entry.first;
        return std::nullopt;
    }

private:
    std::array<Entry, Count> entries_{};
};

} // namespace pelx
