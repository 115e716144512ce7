#pragma once

#include <concepts>
#include <cstddef>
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

/// Where texts are looked up and which locale formats them. Both values are created on first
/// use and may be set at any time from any thread; a change applies to every later call.
namespace Localizer {

/// The folder of compiled catalogs, laid out as <bundle>/<language>/LC_MESSAGES/pelxclean.mo.
/// Initially the build's own catalog folder.
[[nodiscard]] std::string bundle();
void setBundle(std::string directory);

/// The locale of texts, numbers, byte counts and dates, as a name such as "fr_CA". Initially
/// `environmentLocale()`, read once.
[[nodiscard]] std::string locale();
/// Sets the locale; the name is normalised as `localeName` does.
void setLocale(std::string_view name);

/// A POSIX locale value ("fr_CA.UTF-8@euro", "fr-CA", "C") reduced to the name used here:
/// codeset and modifier dropped, "-" read as "_". "C", "POSIX", an empty value and any name
/// with characters other than ASCII letters, digits and "_" give "en_US", so a locale name can
/// never reach outside the bundle folder.
[[nodiscard]] std::string localeName(std::string_view posixValue);

/// The locale named by the first non-empty one of LC_ALL, LC_MESSAGES and LANG, through
/// `localeName`; "en_US" when none is set. Reads the environment at every call.
[[nodiscard]] std::string environmentLocale();

/// Whether a text with plural forms looked up without its count (`L` with no integer argument)
/// stops the program with a message naming the text, or takes the text's first form. A missing
/// count is a fault of the code, which the test programs must catch, while a program a user runs
/// shows the first form rather than end. Initially on in debug builds only; the test programs
/// turn it on. Any thread.
[[nodiscard]] bool stopsOnUncountedPlurals();
void setStopsOnUncountedPlurals(bool stops);

/// The catalog text of `key` for the current locale, or `key` itself when no catalog has it.
/// Catalogs are tried from the most specific name down ("fr_CA", then "fr") and then "en",
/// which holds the Linux wording of English keys. Each catalog is read once and cached.
[[nodiscard]] std::string text(std::string_view key);

} // namespace Localizer

/// The localised text of `key`, the English text that is both key and fallback. Without
/// arguments the text is returned as the table has it: a "%" in it is not interpreted.
/// Callable from any thread.
[[nodiscard]] std::string L(std::string_view key);

/// The localised text of `key` with its printf-style placeholders ("%@", "%d", "%lld", "%%",
/// and positional forms such as "%1$@") filled from `arguments`; integers are written as counts,
/// with the locale's digit grouping (`ByteFormat::count`: "19,998"; "19 998" in French). Never
/// reads more arguments than given: a placeholder without an argument stays as written. Callable
/// from any thread.
[[nodiscard]] std::string L(std::string_view key, std::span<const TextArgument> arguments);

/// Marks a key kept in a table that reaches `L` later, so that scripts/extract-texts finds it
/// as it finds the literals written inside `L(...)`. Gives back the literal itself, at compile time.
template <size_t N>
[[nodiscard]] consteval const char (&textKey(const char (&key)[N]))[N] {
    return key;
}

template <typename... Args>
requires(sizeof...(Args) > 0) [[nodiscard]] std::string L(std::string_view key, const Args&... args) {
    const TextArgument list[] = {TextArgument(args)...};
    return L(key, std::span<const TextArgument>(list));
}

} // namespace pelx
