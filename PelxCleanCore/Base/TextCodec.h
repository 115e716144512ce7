#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Byte-exact text encodings shared by the file formats the core reads and writes: hex digits,
/// "%NN" (URLs, trash info files), "\xNN" (systemd unit names, udev link names) and "\NNN" octal
/// (the mount table). Every decoder gives back the exact bytes, whatever they are. Each format
/// decides what a malformed escape means, so the caller names that rule in every call. Pure;
/// any thread.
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

} // namespace pelx::TextCodec
