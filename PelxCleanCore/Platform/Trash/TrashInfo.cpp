/*
 * Builds the text of a trash record and reads its two values back. Both readers find their line
 * through `valueOf`; the path is then decoded, while the date is handed back unchecked, as
 * written.
 */
#include "Platform/Trash/TrashInfo.h"

#include <cstdio>
#include <ctime>

#include "Base/TextCodec.h"
#include "Base/Trimmed.h"

namespace pelx::TrashInfo {

namespace {

// "%" is not in this set, so a literal one is written as "%25" and cannot be mistaken for an
// escape when read back.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

} // namespace

std::string percentEncoded(std::string_view bytes) { return TextCodec::percentEncoded(bytes, isUnreserved); }

std::string contents(std::string_view pathValue, Date deletionDate) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(deletionDate);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // A newline in the path becomes "%0A", so it cannot start a line of its own in the record.
    return "[Trash Info]\nPath=" + percentEncoded(pathValue) + "\nDeletionDate=" + date + "\n";
}

namespace {

/// The raw value of `key` in the "[Trash Info]" group.
std::optional<std::string_view> valueOf(std::string_view text, std::string_view key) {
    bool inGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Each pass removes at least one byte, so the loop ends, and a last line without a newline
        // is still read.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header switches matching off until "[Trash Info]" comes again.
            inGroup = line == "[Trash Info]";
            continue;
        }
        const size_t equals = line.find('=');
        // The first match wins and later duplicates are ignored. The split is at the first "=", so
        // "Path=a=b" gives "a=b".
        if (inGroup && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key)
            return trimmed(line.substr(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> pathValue(std::string_view text) {
    const std::optional<std::string_view> value = valueOf(text, "Path");
    if (!value) return std::nullopt;
    // A damaged escape could name another file than the one trashed: refuse the record.
    return TextCodec::unescaped(*value, TextCodec::Escape::percent, TextCodec::BadEscape::refuse);
}

std::optional<std::string> deletionDate(std::string_view text) {
    const std::optional<std::string_view> value = valueOf(text, "DeletionDate");
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

} // namespace pelx::TrashInfo
