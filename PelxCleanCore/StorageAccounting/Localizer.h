#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace pelx {

/// One argument of a localised text: a text for "%@", an integer for "%d" and "%lld".
class TextArgument {
public:
    TextArgument(std::string_view text) : value_(std::string(text)) {}
    TextArgument(const char* text) : value_(std::string(text)) {}
    TextArgument(const std::string& text) : value_(text) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TextArgument(T number)
        : value_(static_cast<long long>(number)) {}

    [[nodiscard]] bool isText() const { return std::holds_alternative<std::string>(value_); }
    /// The text itself, or the number written in plain decimal digits.
    [[nodiscard]] std::string text() const;

private:
    std::variant<std::string, long long> value_;
};

/// The localised text of `key`, the English text that is both key and fallback. Without
/// arguments the text is returned as the table has it: a "%" in it is not interpreted.
/// Callable from any thread.
[[nodiscard]] std::string L(std::string_view key);

/// The localised text of `key` with its printf-style placeholders ("%@", "%d", "%lld", "%%",
/// and positional forms such as "%1$@") filled from `arguments`; integers are written as plain
/// digits, as printf does. Never reads more arguments than given: a placeholder without an argument
/// stays as written. Callable from any thread.
[[nodiscard]] std::string L(std::string_view key, std::span<const TextArgument> arguments);

template <typename... Args>
requires(sizeof...(Args) > 0) [[nodiscard]] std::string L(std::string_view key, const Args&... args) {
    const TextArgument list[] = {TextArgument(args)...};
    return L(key, std::span<const TextArgument>(list));
}

} // namespace pelx
