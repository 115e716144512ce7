/*
 * Scans metainfo XML in one forward pass for the untranslated name and the version of the first
 * release, keeping a depth counter and a flag instead of a tree. `read` loads the file and hands
 * its text to `parse`, which goes from tag to tag, looks into a tag's raw text with `attribute`,
 * and passes what it finds through `plainText` before keeping it. The pass stops once both fields
 * are settled, or at markup it cannot follow, and returns what it has by then.
 */
#include "Platform/Applications/MetaInfo.h"

#include "Base/TextCodec.h"
#include "Base/Utf8.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint64_t maximumMetaInfoBytes = 4u << 20;
constexpr size_t maximumFieldBytes = 4096;

/// Text content with its references decoded; nothing when it holds a reference other than the
/// predefined entities and characters (declared entities are never expanded), markup, is too
/// long or is not UTF-8.
std::optional<std::string> plainText(std::string_view text) {
    // Length and encoding are checked on the raw text, before any decoding work. A reference that
    // cannot be decoded drops the whole text, so a name is never kept in part.
    if (text.size() > maximumFieldBytes || !isValidUtf8(text)) return std::nullopt;
    const std::optional<std::string> decoded = TextCodec::xmlUnescaped(text, TextCodec::BadEscape::refuse);
    if (!decoded) return std::nullopt;
    const std::string& out = *decoded;
    // Markup is laid out on several lines; what the name is has no newline in it.
    size_t first = out.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks counts as absent, so this function never returns an empty string;
    // `parse` relies on that for its version marker.
    if (first == std::string::npos) return std::nullopt;
    const size_t last = out.find_last_not_of(" \t\r\n");
    return out.substr(first, last - first + 1);
}

/// One tag: its name, the raw attribute text, whether it closes, whether it closes itself.
struct Tag {
    std::string_view name;
    std::string_view attributes;
    bool closing = false;
    bool selfClosing = false;
};

// Returns the raw, still escaped value as a view into the caller's text, so it is valid only as
// long as that text is.
std::optional<std::string_view> attribute(std::string_view attributes, std::string_view key) {
    size_t at = 0;
    while ((at = attributes.find(key, at)) != std::string_view::npos) {
        // The key must start the attribute's name. With `data-version="1" version="2"`, the match
        // at 5 follows a "-" and is passed over, and the second one gives "2".
        const bool starts = at == 0 || attributes[at - 1] == ' ' || attributes[at - 1] == '\t' ||
                            attributes[at - 1] == '\n' || attributes[at - 1] == '\r';
        size_t next = at + key.size();
        while (next < attributes.size() && attributes[next] == ' ') ++next;
        if (!starts || next >= attributes.size() || attributes[next] != '=') {
            at += key.size();
            continue;
        }
        ++next;
        while (next < attributes.size() && attributes[next] == ' ') ++next;
        if (next >= attributes.size() || (attributes[next] != '"' && attributes[next] != '\''))
            return std::nullopt;
        const char quote = attributes[next];
        const size_t end = attributes.find(quote, next + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return attributes.substr(next + 1, end - next - 1);
    }
    return std::nullopt;
}

} // namespace

MetaInfo MetaInfo::parse(std::string_view xml) {
    MetaInfo info;
    // Depth 1 is the <component> element; <name> and <releases> are its children.
    int depth = 0;
    bool inReleases = false;
    size_t at = 0;
    while (at < xml.size() && !(info.name && info.version)) {
        const size_t open = xml.find('<', at);
        if (open == std::string_view::npos) break;
        const std::string_view rest = xml.substr(open);
        if (rest.starts_with("<!--")) {
            // Comments and CDATA sections are jumped over whole, because tags written inside them
            // would otherwise upset the depth count.
            const size_t end = xml.find("-->", open + 4);
            if (end == std::string_view::npos) break;
            at = end + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            const size_t end = xml.find("]]>", open + 9);
            if (end == std::string_view::npos) break;
            at = end + 3;
            continue;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            // A declaration, possibly with an internal subset of entity declarations: skipped
            // whole, never interpreted.
            const size_t bracket = xml.find('[', open);
            const size_t close = xml.find('>', open);
            if (close == std::string_view::npos) break;
            // A "[" before the first ">" means an internal subset, whose declarations contain ">"
            // themselves. The end is then "]>", as stopping at the first ">" would leave the scan
            // in the middle of the subset.
            if (rest.starts_with("<!DOCTYPE") && bracket != std::string_view::npos && bracket < close) {
                const size_t end = xml.find("]>", bracket);
                if (end == std::string_view::npos) break;
                at = end + 2;
            } else {
                at = close + 1;
            }
            continue;
        }
        const size_t close = xml.find('>', open);
        if (close == std::string_view::npos) break;
        std::string_view inside = xml.substr(open + 1, close - open - 1);
        Tag tag;
        if (inside.starts_with('/')) {
            tag.closing = true;
            inside.remove_prefix(1);
        }
        // The slash is removed before the name is split off, so `<releases/>` gives the name
        // "releases".
        if (inside.ends_with('/')) {
            tag.selfClosing = true;
            inside.remove_suffix(1);
        }
        const size_t space = inside.find_first_of(" \t\r\n");
        tag.name = inside.substr(0, space);
        tag.attributes = space == std::string_view::npos ? std::string_view() : inside.substr(space + 1);
        at = close + 1;

        if (tag.closing) {
            // The depth is compared before it is lowered, so it still counts the element being
            // closed: `<releases>` is a child of the root and closes at 2.
            if (tag.name == "releases" && depth == 2) inReleases = false;
            // More closing than opening tags: the depth no longer means anything, so the scan
            // ends.
            if (--depth < 0) break;
            continue;
        }
        // Depth 1 limits this to direct children of the root, so a `<name>` nested in another
        // element is not taken. One with `xml:lang` is a translation and is walked through like
        // any other element.
        if (depth == 1 && tag.name == "name" && !tag.selfClosing && !info.name &&
            !attribute(tag.attributes, "xml:lang")) {
            const size_t end = xml.find("</name>", at);
            if (end == std::string_view::npos) break;
            info.name = plainText(xml.substr(at, end - at));
            // Moves past the 7 bytes of "</name>". Neither the opening nor the closing tag is
            // counted, so the depth stays balanced.
            at = end + 7;
            continue;
        }
        if (depth == 1 && tag.name == "releases" && !tag.selfClosing) inReleases = true;
        // In `<component><releases><release version="2.1"/>` the depth is 1 after the first tag
        // and 2 after the second, so the release is seen at 2 and gives "2.1". If its version is
        // missing or refused, an empty string marks the field as settled, which keeps an older
        // release from filling it.
        if (depth == 2 && inReleases && tag.name == "release" && !info.version) {
            if (const auto version = attribute(tag.attributes, "version")) info.version = plainText(*version);
            if (!info.version) info.version = std::string(); // the newest release gives no version
        }
        if (!tag.selfClosing) ++depth;
    }
    // The empty marker has done its work and becomes an absent version for callers.
    if (info.version && info.version->empty()) info.version.reset();
    return info;
}

// Nothing means the file could not be read; a file that was read but states neither fact gives a
// value with both fields absent.
std::optional<MetaInfo> MetaInfo::read(const std::string& path) {
    const std::optional<std::string> text = RegularFile::read(path, maximumMetaInfoBytes);
    if (!text) return std::nullopt;
    return parse(*text);
}

} // namespace pelx
