/*
 * Compares a folder's name with a program's by reducing both to a common form. The stem function
 * cuts one release mark per turn from the end of the name; the finders it asks only report where a
 * cut would fall, each through cutBefore. The match function then folds case and separators out of
 * what is left and tries the program's file name before the menu name. Nothing is kept between
 * calls, and names are passed around as views into the caller's text until a result is built.
 */
#include "Applications/ProgramFolderName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace pelx::ProgramFolderName {
namespace {

bool isSeparator(char c) { return c == '-' || c == '_' || c == '.' || c == ' '; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

/// Systems and architectures, longest first so "x86_64" is cut whole before "64" could be.
constexpr std::array<std::string_view, 11> platformMarks{
    "x86_64", "aarch64", "amd64", "arm64", "32bit", "64bit", "linux", "i386", "i686", "x64", "x11"};

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return lower(a) == lower(b); });
}

/// Where a mark starting at `start` would be cut from: the separator before it, when there is
/// one and something stays before it.
std::optional<size_t> cutBefore(std::string_view name, size_t start) {
    if (start < 2 || !isSeparator(name[start - 1])) return std::nullopt;
    return start - 1;
}

// The first mark that fits the end decides: "foox64" ends with "x64" but has no separator before
// it, so nothing is cut.
std::optional<size_t> platformCut(std::string_view name) {
    for (const std::string_view mark : platformMarks)
        if (endsWithIgnoringCase(name, mark)) return cutBefore(name, name.size() - mark.size());
    return std::nullopt;
}

/// "2.1.3.18901", "v1.2": digits and dots starting with a digit, maybe after a "v".
std::optional<size_t> versionCut(std::string_view name) {
    // In "app.1.2" the backward walk also takes the dot at index 3; stepping forward again starts
    // the version at 4, leaving that dot as the separator to cut from.
    size_t start = name.size();
    while (start > 0 && (isDigit(name[start - 1]) || name[start - 1] == '.')) --start;
    while (start < name.size() && name[start] == '.') ++start; // the separator, not the version
    if (start == name.size()) return std::nullopt;
    // The "v" has to join the mark: in "tool-v1.2" cutBefore would otherwise find it where it
    // needs a separator.
    if (start > 0 && (name[start - 1] == 'v' || name[start - 1] == 'V')) --start;
    return cutBefore(name, start);
}

std::optional<size_t> editionCut(std::string_view name) {
    // The walk stops at four capitals, enough to show that a run such as "ABCD" is too long for an
    // edition.
    size_t start = name.size();
    while (start > 0 && name.size() - start < 4 && isCapital(name[start - 1])) --start;
    const size_t length = name.size() - start;
    if (length == 0 || length > 3) return std::nullopt;
    return cutBefore(name, start);
}

/// Lowercased, without separators.
std::string folded(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (!isSeparator(c)) out.push_back(lower(c));
    return out;
}

/// "Visual Studio Code" as "VSCode": each word but the last by its initial.
std::string initials(std::string_view name) {
    std::string out;
    size_t at = 0;
    while (at < name.size()) {
        while (at < name.size() && name[at] == ' ') ++at;
        const size_t end = std::min(name.find(' ', at), name.size());
        if (at == end) break;
        // Trailing spaces do not count as another word.
        const bool last = name.find_first_not_of(' ', end) == std::string_view::npos;
        out += last ? name.substr(at, end - at) : name.substr(at, 1);
        at = end;
    }
    return out;
}

std::string_view withoutProgramExtension(std::string_view file) {
    for (const std::string_view extension : {".sh", ".bin", ".jar", ".AppImage", ".appimage"})
        if (file.size() > extension.size() && file.ends_with(extension))
            return file.substr(0, file.size() - extension.size());
    return file;
}

} // namespace

std::string stem(std::string_view folder) {
    std::string_view name = folder;
    bool afterVersion = false;
    for (;;) {
        // Platforms go before versions: versionCut would take the "64" of "app-x86_64" and leave
        // "app-x86", which no mark fits.
        std::optional<size_t> cut = platformCut(name);
        bool version = false;
        if (!cut) {
            cut = versionCut(name);
            version = cut.has_value();
        }
        if (!cut && afterVersion) cut = editionCut(name);
        if (!cut) break;
        name = name.substr(0, *cut);
        // Set by a version cut and cleared by the others, so an edition goes only on the turn
        // right after its version: "idea-IC-233.1", "idea-IC", "idea". Each cut drops at least two
        // characters, so the loop ends.
        afterVersion = version;
    }
    return std::string(name);
}

Match match(std::string_view folder, std::string_view program, std::string_view entryName) {
    const std::string left = folded(stem(folder));
    // A name made only of separators folds to nothing and would equal a program path ending in
    // "/".
    if (left.empty()) return Match::none;
    const size_t slash = program.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? program : program.substr(slash + 1);
    // Other files keep their release: "tool-2.1" folds to "tool21" and does not match a folder
    // whose stem is "tool".
    const std::string_view name = withoutProgramExtension(file);
    // A Java archive carries its release in its name ("alpha-2.1.jar").
    if (left == folded(file.ends_with(".jar") ? stem(name) : name)) return Match::program;
    if (!entryName.empty() && (left == folded(entryName) || left == folded(initials(entryName))))
        return Match::entryName;
    return Match::none;
}

} // namespace pelx::ProgramFolderName
