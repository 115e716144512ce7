/*
 * Answers when a file was last used by scanning the XBEL list as plain text, without an XML
 * parser. For each bookmark, parse has readTag collect the attributes, localPath turn the href
 * into a path and isoDate convert the dates, of which the latest is kept. lastUse puts a
 * process-wide cache of one parsed list in front of this, guarded by a mutex and compared with a
 * fresh stat on each call.
 */
#include "Platform/Bundles/RecentlyUsed.h"

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>

#include "Base/TextCodec.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Process/ProcessFolders.h"

namespace pelx::RecentlyUsed {
namespace {

// Desktop lists keep a few hundred entries; a list larger than this is not read at all.
constexpr uint64_t maximumListBytes = 32u << 20;

/// A start tag, read from just after its name: its attributes and where it ends.
struct Tag {
    std::map<std::string, std::string> attributes;
    // Stays npos when the tag is cut off or malformed; parse uses that to tell a complete bookmark
    // tag from a broken one.
    size_t end = std::string_view::npos; ///< index just past '>'
    bool selfClosing = false;
};

// Walks name="value" pairs until '>' or "/>". On malformed text it returns early with the
// attributes gathered so far and end still npos, so a caller must check end before using it as a
// position.
Tag readTag(std::string_view xml, size_t at) {
    Tag tag;
    size_t i = at;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < xml.size()) {
        while (i < xml.size() && isSpace(xml[i])) ++i;
        // A tag never holds '<': stopping there keeps every tag read bounded by the next one.
        if (i >= xml.size() || xml[i] == '<') return tag;
        if (xml[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        if (xml[i] == '/' && i + 1 < xml.size() && xml[i + 1] == '>') {
            tag.end = i + 2;
            tag.selfClosing = true;
            return tag;
        }
        const size_t nameStart = i;
        while (i < xml.size() && xml[i] != '=' && xml[i] != '>' && xml[i] != '<' && !isSpace(xml[i])) ++i;
        const std::string name(xml.substr(nameStart, i - nameStart));
        while (i < xml.size() && isSpace(xml[i])) ++i;
        if (i >= xml.size() || xml[i] != '=') {
            if (i < xml.size() && xml[i] != '>' && xml[i] != '<') ++i;
            continue;
        }
        ++i;
        while (i < xml.size() && isSpace(xml[i])) ++i;
        if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return tag;
        const char quote = xml[i++];
        const size_t close = xml.find(quote, i);
        // A quote that is never closed would otherwise pair with one in a later tag and swallow
        // everything between, so a '<' inside the value ends the reading.
        if (close == std::string_view::npos || xml.substr(i, close - i).find('<') != std::string_view::npos)
            return tag;
        // When an attribute is repeated, the last value replaces the earlier ones.
        tag.attributes[name] =
            *TextCodec::xmlUnescaped(xml.substr(i, close - i), TextCodec::BadEscape::keepAsText);
        i = close + 1;
    }
    return tag;
}

/// The local path a file: URL names, byte-exact; nothing for other schemes and remote hosts.
std::optional<std::string> localPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (!url.starts_with(scheme)) return std::nullopt;
    url.remove_prefix(scheme.size());
    if (url.starts_with("localhost/")) url.remove_prefix(9);
    if (!url.starts_with('/')) return std::nullopt;
    // The list only answers lookups: a "%" a careless writer left unescaped stays part of the name.
    std::string path =
        *TextCodec::unescaped(url, TextCodec::Escape::percent, TextCodec::BadEscape::keepAsText);
    // An escaped "%00" decodes to a NUL byte, which no file path can contain.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

/// An ISO 8601 date-time as the list writes it: "2024-05-06T07:08:09Z", with optional
/// fraction of a second and optional numeric offset instead of "Z".
std::optional<Date> isoDate(std::string_view text) {
    // Reads a fixed-width run of digits; -1 reports a non-digit or a run past the end of the text.
    // Valid results are never negative, so the range checks below catch failures too.
    const auto number = [&](size_t at, size_t length) -> int {
        if (at + length > text.size()) return -1;
        int value = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The length test comes first because the others index up to position 16 without checking.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = number(0, 4);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // A failed month reads as -1 - 1 = -2 and is caught here as well. Second 60 is allowed for
    // leap seconds.
    if (year < 0 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 ||
        tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 60)
        return std::nullopt;
    size_t i = 19;
    long long micros = 0;
    if (i < text.size() && text[i] == '.') {
        // The first digit is worth 100000 microseconds and each next one a tenth of that: ".25"
        // gives 200000 + 50000 = 250000. After six digits the scale reaches 0, so further digits
        // are consumed without effect.
        long long scale = 100000;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            micros += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    long long offsetSeconds = 0;
    if (i < text.size() && text[i] == 'Z')
        ++i;
    else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        const int hours = number(i + 1, 2);
        // Accepts both "+02:30" and "+0230"; the colon decides where the minutes start.
        const int minutes = text.size() > i + 3 && text[i + 3] == ':' ? number(i + 4, 2) : number(i + 3, 2);
        if (hours < 0 || minutes < 0) return std::nullopt;
        offsetSeconds = (text[i] == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
        i = text.size();
    }
    if (i != text.size()) return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 07:08:09+02:00
    // becomes 05:08:09 UTC. timegm is used because mktime would apply the machine's own time zone.
    const long long seconds = static_cast<long long>(timegm(&tm)) - offsetSeconds;
    // Years a Date cannot hold (it counts nanoseconds) would overflow the conversion.
    constexpr long long limit =
        std::chrono::duration_cast<std::chrono::seconds>(Date::duration::max()).count() - 86400;
    // The limit stops a day short of the largest Date, which leaves room for the microseconds
    // added below.
    if (seconds > limit || seconds < -limit) return std::nullopt;
    return Date(std::chrono::seconds(seconds)) + std::chrono::microseconds(micros);
}

// The last list parsed, with the path and file attributes it was read under. The map is immutable
// and shared, so a thread can go on searching it after another has replaced the cache.
struct CachedList {
    std::string listPath;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    std::shared_ptr<const std::map<std::string, Date>> entries;
};

} // namespace

std::string defaultListPath() { return platform::dataHome() + "/recently-used.xbel"; }

std::map<std::string, Date> parse(std::string_view xbel) {
    std::map<std::string, Date> result;
    constexpr std::string_view open = "<bookmark";
    size_t at = 0;
    while ((at = xbel.find(open, at)) != std::string_view::npos) {
        const size_t nameEnd = at + open.size();
        // Moves past the name before any of the checks, so every continue below resumes further on
        // and the loop cannot stall on one match.
        at = nameEnd;
        if (nameEnd >= xbel.size() ||
            (xbel[nameEnd] != ' ' && xbel[nameEnd] != '\t' && xbel[nameEnd] != '\n' && xbel[nameEnd] != '\r'))
            continue; // <bookmark:application>, <bookmarks> and the like
        const Tag tag = readTag(xbel, nameEnd);
        if (tag.end == std::string_view::npos) continue;
        at = tag.end;
        const auto href = tag.attributes.find("href");
        if (href == tag.attributes.end()) continue;
        const auto path = localPath(href->second);
        if (!path) continue;

        std::optional<Date> latest;
        const auto consider = [&latest](const std::map<std::string, std::string>& attributes,
                                        const char* key) {
            const auto it = attributes.find(key);
            if (it == attributes.end()) return;
            const auto date = isoDate(it->second);
            // Unreadable dates are ignored one by one, so a bad "visited" does not discard a good
            // "added".
            if (date && (!latest || *date > *latest)) latest = date;
        };
        for (const char* key : {"added", "modified", "visited"}) consider(tag.attributes, key);
        if (!tag.selfClosing) {
            // The search for application tags stops at this bookmark's closing tag, so that dates
            // of the next bookmark are not credited to this file.
            const size_t close = xbel.find("</bookmark>", at);
            const std::string_view body =
                xbel.substr(at, close == std::string_view::npos ? xbel.npos : close - at);
            constexpr std::string_view application = "<bookmark:application";
            for (size_t a = body.find(application); a != std::string_view::npos;
                 a = body.find(application, a + application.size())) {
                const Tag app = readTag(body, a + application.size());
                consider(app.attributes, "modified");
            }
            // Unclosed, the body runs to the end: reading on would rescan it once per tag.
            at = close == std::string_view::npos ? xbel.size() : close;
        }
        if (!latest) continue;
        // The same file may be listed twice, perhaps with differently escaped URLs; the later date
        // is kept, whatever the order.
        auto [it, inserted] = result.emplace(*path, *latest);
        if (!inserted && *latest > it->second) it->second = *latest;
    }
    return result;
}

std::optional<Date> lastUse(const std::string& path, const std::string& listPath) {
    static std::mutex cacheLock;
    static CachedList cache;

    struct stat st {};
    if (::stat(listPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::shared_ptr<const std::map<std::string, Date>> entries;
    {
        const std::lock_guard<std::mutex> guard(cacheLock);
        // Every field must match. A list replaced by renaming a new file over it normally shows up
        // as another inode even when size and time agree.
        if (cache.entries && cache.listPath == listPath && cache.device == st.st_dev &&
            cache.inode == st.st_ino && cache.size == st.st_size &&
            cache.modified.tv_sec == st.st_mtim.tv_sec && cache.modified.tv_nsec == st.st_mtim.tv_nsec)
            entries = cache.entries;
    }
    if (!entries) {
        // Parsed outside the lock: two threads may both parse a changed list, never block on it.
        const auto text = RegularFile::read(listPath, maximumListBytes);
        // Failure leaves the cache as it was, so the next call tries again.
        if (!text) return std::nullopt;
        entries = std::make_shared<const std::map<std::string, Date>>(parse(*text));
        const std::lock_guard<std::mutex> guard(cacheLock);
        // Stored with the attributes taken before reading. If the list changes between the stat
        // and the read, the next call sees different attributes and parses again, instead of
        // keeping new attributes with old content.
        cache = CachedList{listPath, st.st_dev, st.st_ino, st.st_size, st.st_mtim, entries};
    }
    const auto it = entries->find(path);
    if (it == entries->end()) return std::nullopt;
    return it->second;
}

} // namespace pelx::RecentlyUsed
