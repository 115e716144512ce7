#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Text encodings shared by the file formats the core reads and writes: hex digits, "%NN" (URLs,
/// trash info files), "\xNN" (systemd unit names, udev link names), "\NNN" octal (the mount
/// table), all byte-exact, and XML references (AppStream metadata, the recently used list). Each
/// format decides what a malformed escape means, so the caller names that rule in every call.
/// Pure; any thread.
namespace pelx::TextCodec {

/// The hex digits of each byte, two a byte.
enum class HexCase { lower, upper };
[[nodiscard]] std::string hexEncoded(std::string_view bytes, HexCase letters = HexCase::lower);

/// The bytes written as pairs of hex digits (either case); nothing when the length is odd or a
/// character is not a hex digit.
[[nodiscard]] std::optional<std::string> hexDecoded(std::string_view digits);

/// Every byte for which `keep` is false written as "%NN" with upper-case digits.
[[nodiscard]] std::string percentEncoded(std::string_view bytes, bool (*keep)(unsigned char));

/// How an escape is written: "%" and two hex digits; "\x" and two hex digits; "\" and three
/// octal digits.
enum class Escape { percent, backslashHex, backslashOctal };

/// What a malformed escape (its opening "%" or "\" without the digits the form requires) does:
/// `refuse` makes the whole text unreadable, `keepAsText` keeps its characters as they are.
enum class BadEscape { refuse, keepAsText };

/// `text` with every escape of form `escape` replaced by the byte it stands for. Nothing only
/// when `onBad` is `refuse` and an escape is malformed.
[[nodiscard]] std::optional<std::string> unescaped(std::string_view text, Escape escape, BadEscape onBad);

/// XML character data or an attribute value with its references replaced: the five predefined
/// entities ("&amp;" "&lt;" "&gt;" "&quot;" "&apos;") and character references ("&#233;",
/// "&#xE9;") to a Unicode scalar value other than U+0000, written as UTF-8. Any other reference
/// is malformed: a declared entity is never expanded, and a reference to 0, a surrogate or a
/// value past U+10FFFF names no character. Nothing only when `onBad` is `refuse` and a
/// reference is malformed.
[[nodiscard]] std::optional<std::string> xmlUnescaped(std::string_view text, BadEscape onBad);

} // namespace pelx::TextCodec
