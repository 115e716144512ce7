#include "Applications/FolderMention.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <string>

#include "Platform/Files/PathComponents.h"

namespace pelx::FolderMention {
namespace {

bool isAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isNameLetter(unsigned char c) {
    return isAlphanumeric(c) || c >= 0x80 || c == '-' || c == '_' || c == '+' || c == '~' || c == '@';
}

/// True when the name goes on at `at`: a letter of a name, or a ".", "," or "%" before one ("alpha.bak",
/// not the full stop of "see ~/opt/alpha."; "%2F" is a "/").
bool goesOn(std::string_view text, size_t at) {
    if (at >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[at]);
    if (isNameLetter(c)) return true;
    if (c == '%' && text.substr(at + 1, 2).size() == 2 && text[at + 1] == '2' &&
        (text[at + 2] == 'F' || text[at + 2] == 'f'))
        return false;
    return (c == '.' || c == ',' || c == '%') && goesOn(text, at + 1);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// True when `c`, before a word's first character, ends the word before it.
bool endsAWord(char c) {
    return isBlank(c) || c == '=' || c == ':' || c == ';' || c == '|' || c == '&' || c == '(' || c == ',' ||
           c == '<' || c == '>';
}

/// True when `c` goes on a path written plainly: a letter of a name, ".", "/", "%" or "\".
bool isPlainPathCharacter(unsigned char c) {
    return isNameLetter(c) || c == '.' || c == '/' || c == '%' || c == '\\';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// `part` as a shell or a URL holds it, each backslash's escape and "%XX" read.
std::string unescaped(std::string_view part) {
    std::string plain;
    for (size_t at = 0; at < part.size(); ++at) {
        if (part[at] == '\\' && at + 1 < part.size()) {
            plain += part[++at];
        } else if (part[at] == '%' && at + 2 < part.size() && hexDigit(part[at + 1]) >= 0 &&
                   hexDigit(part[at + 2]) >= 0) {
            plain += static_cast<char>(hexDigit(part[at + 1]) * 16 + hexDigit(part[at + 2]));
            at += 2;
        } else {
            plain += part[at];
        }
    }
    return plain;
}

/// Tells whether a mention's "/" ends a plain path from the root that is not the home. One word
/// holding many mentions is walked and read once, so that a text costs no more than its length.
class RootPaths {
public:
    explicit RootPaths(std::span<const std::string> homes) : homes_(homes) {
        for (const std::string& home : homes) longest_ = std::max(longest_, home.size());
    }

    /// True when the "/" at `slash` ends a path written plainly from the root ("/usr/local" in
    /// "/usr/local/opt", "//" in "file:///opt") that is none of the homes. False when the path
    /// there is written relatively (from where the entry starts: the home), after an expansion
    /// ("$HOME/", "${…}/", "\"$HOME\"/", "~/", a glob) or climbs (".."): any of them may be the home.
    bool elsewhere(std::string_view text, size_t slash) {
        const size_t start = wordStart(text, slash);
        if (text[start] != '/') return false;
        if (start > 0) {
            const char before = text[start - 1];
            // Only a quote that opens the word starts it: one that closes another ("$HOME"/opt) does not.
            const bool opens =
                (before == '"' || before == '\'') && (start == 1 || endsAWord(text[start - 2]));
            if (!endsAWord(before) && !opens) return false;
        }
        if (start != readFrom_) {
            readFrom_ = readTo_ = start;
            climbs_ = false;
            raw_.clear();
            plain_.clear();
        }
        for (size_t at = readTo_; at < slash;) {
            const size_t end = std::min(text.find('/', at + 1), slash);
            read(text.substr(at + 1, end - at - 1));
            at = end;
        }
        readTo_ = slash;
        if (climbs_) return false;
        return std::ranges::none_of(homes_, [&](const std::string& home) {
            const std::string tidied = withoutTrailingSlashes(home);
            return tidied == (raw_.empty() ? "/" : raw_) || tidied == (plain_.empty() ? "/" : plain_);
        });
    }

private:
    /// Where the plain word the "/" at `slash` ends starts.
    size_t wordStart(std::string_view text, size_t slash) {
        size_t start = slash;
        while (start > 0) {
            if (start == walkedFrom_) {
                start = walkedTo_; // this word was walked back from a later "/"
                break;
            }
            if (isPlainPathCharacter(static_cast<unsigned char>(text[start - 1]))) {
                --start;
            } else if (isBlank(text[start - 1]) && start >= 2 && text[start - 2] == '\\') {
                start -= 2; // an escaped blank goes on the name
            } else {
                break;
            }
        }
        walkedFrom_ = slash;
        walkedTo_ = start;
        return start;
    }

    /// Adds one part of the path, as written and unescaped; either stops growing once longer than
    /// any home, which it can then never be.
    void read(std::string_view part) {
        const std::string plain = unescaped(part);
        climbs_ = climbs_ || part == ".." || plain == "..";
        if (!part.empty() && part != "." && raw_.size() <= longest_) (raw_ += '/') += part;
        if (!plain.empty() && plain != "." && plain_.size() <= longest_) (plain_ += '/') += plain;
    }

    std::span<const std::string> homes_;
    size_t longest_ = 0;
    size_t walkedFrom_ = std::string_view::npos, walkedTo_ = 0;
    size_t readFrom_ = std::string_view::npos, readTo_ = 0;
    bool climbs_ = false;
    std::string raw_, plain_; ///< the path read so far, tidied: as written and unescaped
};

bool holds(std::string_view text, std::string_view needle, std::span<const std::string> homes) {
    RootPaths roots(homes);
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        if (goesOn(text, at + needle.size())) continue;
        // "myopt/alpha" and ".opt/alpha" name other folders.
        if (at > 0 && (isNameLetter(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '.'))
            continue;
        // Written from the root, it is the home's folder only through the home.
        if (at > 0 && text[at - 1] == '/' && roots.elsewhere(text, at - 1)) continue;
        return true;
    }
    return false;
}

std::string percentEncoded(std::string_view path) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::string_view("-._~/").find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

std::string shellEscaped(std::string_view path) {
    std::string escaped;
    for (const char c : path) {
        if (std::string_view(" \t'\"\\$`()&;|<>*?[]{}!#").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

bool found(std::string_view text, std::string_view fromHome, std::span<const std::string> homes) {
    while (fromHome.ends_with('/')) fromHome.remove_suffix(1);
    if (fromHome.empty()) return false;
    const std::array<std::string, 3> spellings{std::string(fromHome), percentEncoded(fromHome),
                                               shellEscaped(fromHome)};
    for (size_t i = 0; i < spellings.size(); ++i)
        if ((i == 0 || spellings[i] != spellings[0]) && holds(text, spellings[i], homes)) return true;
    return false;
}

std::vector<std::string> homeSpellings(std::string_view written, std::string_view real) {
    std::vector<std::string> homes;
    for (const std::string_view home : {written, real}) {
        const std::string tidied = standardizedPath(home);
        homes.push_back(tidied);
        if (tidied.starts_with("/home/")) homes.push_back("/var" + tidied);
        if (tidied.starts_with("/var/home/")) homes.push_back(tidied.substr(4));
    }
    std::ranges::sort(homes);
    homes.erase(std::ranges::unique(homes).begin(), homes.end());
    return homes;
}

bool named(std::string_view text, std::string_view name) {
    if (name.empty()) return false;
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        if (goesOn(text, at + name.size())) continue;
        if (at > 0 && (isNameLetter(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '.'))
            continue;
        return true;
    }
    // A pattern globbed from the home ("alpha-*") names each folder it matches.
    const std::string whole(name);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find_first_of("/\n", start), text.size());
        const std::string part(text.substr(start, end - start));
        const size_t wild = part.find_first_of("*?[");
        if (wild != std::string::npos && wild > 0 && ::fnmatch(part.c_str(), whole.c_str(), FNM_PERIOD) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string_view> key(std::string_view fromHome) {
    while (fromHome.ends_with('/')) fromHome.remove_suffix(1);
    const std::string_view last = fromHome.substr(fromHome.rfind('/') + 1);
    size_t length = 0;
    while (length < last.size() && isAlphanumeric(static_cast<unsigned char>(last[length]))) ++length;
    // Percent-encoded or escaped, a letter or digit stays as it is, and the part starts after "/".
    if (length == 0) return std::nullopt;
    return last.substr(0, length);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (size_t at = 0; at < text.size();) {
        if (!isAlphanumeric(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && isAlphanumeric(static_cast<unsigned char>(text[end]))) ++end;
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

} // namespace pelx::FolderMention
