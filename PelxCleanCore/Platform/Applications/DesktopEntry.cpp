/*
 * Finds desktop entry files, reads their keys and splits their command lines into arguments.
 * `files` lists a folder tree, and `read` loads one path and hands its text to `parse`, which goes
 * line by line and remembers the group it is in. A command line is decoded in two layers: `parse`
 * undoes the file format's escapes, then `words` handles quotes and field codes. `execOf` goes the
 * other way, from arguments to text for `words`. The functions share no state between calls.
 */
#include "Platform/Applications/DesktopEntry.h"

#include "Base/Trimmed.h"
#include "Base/Utf8.h"
#include "Platform/Files/FolderListing.h"
#include "Platform/Files/RegularFile.h"

#include <sys/stat.h>

namespace pelx {
namespace {

// Real entries are a few KiB even with dozens of translations.
constexpr uint64_t maximumEntryBytes = 512u << 10;
// No key of interest needs more; a longer line is skipped rather than kept.
constexpr size_t maximumLineBytes = 16u << 10;

/// The value with the format's escapes (\s \n \t \r \\) undone; nothing when it is no valid UTF-8.
std::optional<std::string> unescaped(std::string_view value) {
    if (!isValidUtf8(value)) return std::nullopt;
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        // Serves the doubled backslash and any unknown escape alike: the backslash goes, the
        // character after it stays.
        default:
            out += value[i];
        }
    }
    return out;
}

bool isTrue(std::string_view value) { return value == "true"; }

// Menu folders nest one or two levels ("applications/kde4/"); the bound only stops a hostile tree.
constexpr int maximumFolderDepth = 4;

// Appends an id and path for each entry below `folder`. Each folder passed on the way adds its
// name and a hyphen to the id, so "kde4/foo.desktop" becomes "kde4-foo". A folder that cannot be
// listed adds nothing.
void addFiles(const std::string& folder, const std::string& idPrefix, int depth,
              std::vector<std::pair<std::string, std::string>>& files) {
    constexpr std::string_view extension = ".desktop";
    for (const std::string& name : FolderListing::names(folder).value_or(std::vector<std::string>{})) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // `lstat` does not follow links, so a link to a folder is never walked into and cannot
        // form a loop, while a link to a file is listed whatever it points at.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (name.ends_with(extension) && name.size() > extension.size() && !S_ISDIR(st.st_mode))
            files.emplace_back(idPrefix + name.substr(0, name.size() - extension.size()), path);
        else if (S_ISDIR(st.st_mode) && depth < maximumFolderDepth)
            addFiles(path, idPrefix + name + "-", depth + 1, files);
    }
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string_view locale) {
    // "de_DE" gives "de"; a locale without an underscore is its own language.
    const std::string_view language = locale.substr(0, locale.find('_'));
    DesktopEntry entry;
    // The first "[Desktop Entry]" group gives the entry's keys; every "[Desktop Action …]" group
    // gives a command it may start, wherever it lies.
    enum class Group { other, entry, action };
    Group group = Group::other;
    bool found = false;
    // 0: plain Name, 1: language, 2: language and country.
    int nameRank = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        // Moved on before any `continue` below, so that a skipped line cannot be read again. At
        // the end of the text it lands past the size, which ends the loop.
        start = end + 1;
        if (raw.size() > maximumLineBytes) continue;
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // An unknown group, or a second "[Desktop Entry]", stays at `other`, so its keys are
            // ignored.
            group = Group::other;
            if (line == "[Desktop Entry]" && !found) {
                group = Group::entry;
                found = true;
            } else if (line.starts_with("[Desktop Action ") && line.back() == ']') {
                group = Group::action;
            }
            continue;
        }
        if (group == Group::other) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (group == Group::action) {
            if (key == "Exec")
                if (std::optional<std::string> exec = unescaped(value))
                    entry.actionExecs.push_back(std::move(*exec));
            continue;
        }
        if (key == "Type") {
            entry.type = unescaped(value).value_or("");
        } else if (key == "Hidden") {
            entry.hidden = isTrue(value);
        } else if (key == "NoDisplay") {
            entry.noDisplay = isTrue(value);
        } else if (key == "Icon") {
            entry.icon = unescaped(value);
        } else if (key == "Exec") {
            entry.exec = unescaped(value);
        } else if (key == "TryExec") {
            entry.tryExec = unescaped(value);
        } else if (key == "Path") {
            entry.workingFolder = unescaped(value);
        } else if (key.starts_with("Name")) {
            // The 6 is "Name" plus two brackets: for "de_DE", "Name[de_DE]" has 5 + 6 = 11
            // characters and ranks 2, "Name[de]" ranks 1. Other languages, and longer keys that
            // merely begin with "Name", stay at -1 and are dropped below.
            int rank = -1;
            if (key == "Name")
                rank = 0;
            else if (!locale.empty() && key.size() == locale.size() + 6 && key.substr(4, 1) == "[" &&
                     key.substr(5, locale.size()) == locale && key.back() == ']')
                rank = 2;
            else if (!language.empty() && key.size() == language.size() + 6 && key.substr(4, 1) == "[" &&
                     key.substr(5, language.size()) == language && key.back() == ']')
                rank = 1;
            // Only a better rank replaces the name, so the order of translations in the file does
            // not matter, and of two equal keys the first wins.
            if (rank <= nameRank) continue;
            // An empty or invalid translation leaves the rank alone, so a plainer name can still
            // stand or arrive later.
            if (std::optional<std::string> name = unescaped(value); name && !name->empty()) {
                entry.name = std::move(name);
                nameRank = rank;
            }
        }
    }
    // Action groups alone do not make an entry.
    if (!found) return std::nullopt;
    return entry;
}

std::optional<std::vector<std::string>> DesktopEntry::command() const {
    if (!exec) return std::nullopt;
    return words(*exec);
}

// Walks the text once, in one of three states: plain, in double quotes or in single quotes. Quotes
// only switch the state and do not end an argument, so `a"b c"d` is the single argument `ab cd`.
// An unclosed quote, or a text with no word besides field codes, gives nothing.
std::optional<std::vector<std::string>> DesktopEntry::words(std::string_view text, FieldCodes codes) {
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool quoted = false;
    bool singleQuoted = false; // not in the format, but every desktop's launcher groups them too
    bool anyWord = false;
    const auto finish = [&] {
        // An argument that is only a field code stands for files the launcher would pass.
        const bool code = argument.size() == 2 && argument[0] == '%' && argument[1] != '%';
        if (inArgument && !code) arguments.push_back(argument);
        if (inArgument && code && codes == FieldCodes::kept) arguments.push_back({fieldCode, argument[1]});
        // Tracks real words apart from `arguments`, which may hold only kept field codes.
        anyWord = anyWord || (inArgument && !code);
        argument.clear();
        inArgument = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (singleQuoted) {
            if (c == '\'')
                singleQuoted = false;
            else
                argument += c;
        } else if (quoted) {
            // Inside double quotes a backslash escapes only these four characters and is otherwise
            // kept: `"\$5"` gives `$5`, but `"a\b"` keeps its backslash.
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < text.size() &&
                       std::string_view("\"`$\\").find(text[i + 1]) != std::string_view::npos) {
                argument += text[++i];
            } else {
                argument += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            finish();
        } else if (c == '"') {
            quoted = true;
            // Set by the quote itself, so that `""` still counts as an argument, an empty one.
            inArgument = true;
        } else if (c == '\'') {
            singleQuoted = true;
            inArgument = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            // Outside quotes the launcher's shell-like split keeps the next character.
            argument += text[++i];
            inArgument = true;
        } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            argument += '%';
            inArgument = true;
            ++i;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (quoted || singleQuoted) return std::nullopt;
    // The last word has no blank after it to finish it.
    finish();
    // Kept codes at the end are dropped, those between words stay: `app %f --new %U` ends as the
    // program, the marked `f` and `--new`.
    while (!arguments.empty() && arguments.back().size() == 2 && arguments.back()[0] == fieldCode)
        arguments.pop_back();
    if (!anyWord || arguments.empty()) return std::nullopt;
    return arguments;
}

// Quotes every argument, needed or not, so blanks, single quotes and empty arguments hold
// together. It escapes just the four characters that `words` unescapes inside double quotes: `a b`
// and `$c` become `"a b" "\$c"`.
std::string DesktopEntry::execOf(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += '"';
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

// Ids are not made unique: "a-b.desktop" and "a/b.desktop" both come back as "a-b", each with its
// own path.
std::vector<std::pair<std::string, std::string>> DesktopEntry::files(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    addFiles(folder, "", 0, files);
    return files;
}

std::optional<DesktopEntry> DesktopEntry::read(const std::string& path, std::string_view locale) {
    const std::optional<std::string> text =
        RegularFile::read(path, maximumEntryBytes, RegularFile::FinalLink::follow);
    // A file that could not be read and one without an entry group look the same to the caller.
    if (!text) return std::nullopt;
    return parse(*text, locale);
}

} // namespace pelx
