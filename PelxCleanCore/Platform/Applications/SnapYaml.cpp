/*
 * Extracts four facts from a Snap's description by scanning lines, without building a YAML tree.
 * read() loads the file within a size limit and hands the text to parse(), which picks unindented
 * "key: value" lines and passes the value to scalar(). A value that scalar() refuses leaves its
 * field absent and the scan goes on; only an unreadable file makes read() return nothing.
 */
#include "Platform/Applications/SnapYaml.h"

#include "Base/Trimmed.h"
#include "Base/Utf8.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint64_t maximumYamlBytes = 4u << 20;
// Counted on the trimmed raw value, so quotes, escapes and a trailing comment use up part of the
// 4096 bytes.
constexpr size_t maximumValueBytes = 4096;

/// A one-line scalar: quoted ('' doubles a single quote, \" and \\ inside double quotes) or plain
/// (a " #" starts a comment). Nothing for block scalars, flow collections and bad text.
std::optional<std::string> scalar(std::string_view value) {
    value = trimmed(value);
    if (value.empty() || value.size() > maximumValueBytes || !isValidUtf8(value)) return std::nullopt;
    const char first = value.front();
    if (first == '"' || first == '\'') {
        std::string out;
        // In 'it''s' the quote at index 3 is followed by another, so one quote is added and both
        // are passed; the quote at index 6 then closes the text, giving it's.
        for (size_t i = 1; i < value.size(); ++i) {
            const char c = value[i];
            if (c == first) {
                if (first == '\'' && i + 1 < value.size() && value[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                    continue;
                }
                // Only blanks or a comment may follow the closing quote: 'a' b is refused whole
                // rather than cut to a.
                const std::string_view after = trimmed(value.substr(i + 1));
                if (!after.empty() && after.front() != '#') return std::nullopt;
                return out;
            }
            if (first == '"' && c == '\\' && i + 1 < value.size()) {
                out += value[++i];
                continue;
            }
            out += c;
        }
        return std::nullopt; // unterminated
    }
    // In YAML these characters open block text, collections, anchors, aliases and tags, where the
    // value is not simply the text on this line.
    if (first == '|' || first == '>' || first == '[' || first == '{' || first == '&' || first == '*' ||
        first == '!')
        return std::nullopt;
    // The blank before "#" matters: "1.2 # beta" gives "1.2", while "a#b" stays whole.
    if (const size_t comment = value.find(" #"); comment != std::string_view::npos)
        value = trimmed(value.substr(0, comment));
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

} // namespace

SnapYaml SnapYaml::parse(std::string_view text) {
    SnapYaml yaml;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // After a last line without a newline this is one past the text size, which ends the loop.
        start = end + 1;
        // Indented lines belong to a nested block, so a "name:" under another key cannot pass for
        // the Snap's own.
        if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || (colon + 1 < line.size() && line[colon + 1] != ' ' &&
                                                line[colon + 1] != '\t' && line[colon + 1] != '\r'))
            continue;
        const std::string_view key = line.substr(0, colon);
        std::optional<std::string>* field = key == "name"      ? &yaml.name
                                            : key == "title"   ? &yaml.title
                                            : key == "version" ? &yaml.version
                                            : key == "type"    ? &yaml.type
                                                               : nullptr;
        // The first readable value wins: a later duplicate is ignored, but one that follows a
        // refused value still fills the field.
        if (field && !*field) *field = scalar(line.substr(colon + 1));
    }
    return yaml;
}

std::optional<SnapYaml> SnapYaml::read(const std::string& path) {
    const std::optional<std::string> text = RegularFile::read(path, maximumYamlBytes);
    if (!text) return std::nullopt;
    return parse(*text);
}

} // namespace pelx
