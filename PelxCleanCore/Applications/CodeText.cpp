#include "Applications/CodeText.h"

#include <algorithm>
#include <optional>

namespace pelx::CodeText {
namespace {

/// How a language writes strings and comments.
struct Style {
    std::string_view quotes = "'\"`";
    bool hashComments = true;         ///< `#` to the end of the line
    bool slashComments = false;       ///< `//` and `/* */`
    bool dashComments = false;        ///< Lua's `--` and `--[[ ]]`
    bool longBrackets = false;        ///< Lua's `[[ ]]` strings
    bool tripleQuotes = false;        ///< Python's `'''` and `"""`
    bool lineStrings = false;         ///< a quote left open ends with its line (but a backquote)
    bool hereDocuments = false;       ///< `<<END`, `<<"END"`, `<<~END`, `<<<END`
    std::string_view blockStart = {}; ///< at a line's start, starts a block that is no code ("=" + letter)
    std::string_view blockEnd = {};   ///< at a line's start, ends it
    bool endMarkers = false;          ///< `__END__`, `__DATA__` end the code
    bool angleGlobs = false;          ///< Perl's `<~/dir/*>`: a pattern globbed
};

Style styleOf(ScriptLanguage language) {
    switch (language) {
    case ScriptLanguage::python:
        return {.quotes = "'\"", .tripleQuotes = true, .lineStrings = true};
    case ScriptLanguage::perl:
        return {.hereDocuments = true,
                .blockStart = "=",
                .blockEnd = "=cut",
                .endMarkers = true,
                .angleGlobs = true};
    case ScriptLanguage::ruby:
        return {.hereDocuments = true, .blockStart = "=begin", .blockEnd = "=end", .endMarkers = true};
    case ScriptLanguage::javascript:
        return {.hashComments = false, .slashComments = true, .lineStrings = true};
    case ScriptLanguage::lua:
        return {.quotes = "'\"",
                .hashComments = false,
                .dashComments = true,
                .longBrackets = true,
                .lineStrings = true};
    case ScriptLanguage::php:
        return {.slashComments = true, .hereDocuments = true};
    case ScriptLanguage::tcl:
        return {.quotes = "\""};
    case ScriptLanguage::awk:
        return {.quotes = "\"", .lineStrings = true};
    case ScriptLanguage::shell:
    case ScriptLanguage::other:
        break;
    }
    return {};
}

bool isIdentifier(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Whether `test` holds for one of the identifiers of `code`, given with where it starts.
template <typename Test>
bool anyIdentifier(std::string_view code, Test test) {
    for (size_t at = 0; at < code.size();) {
        if (!isIdentifier(code[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < code.size() && isIdentifier(code[end])) ++end;
        if (test(code.substr(at, end - at), at)) return true;
        at = end;
    }
    return false;
}

/// Reads code and collects its strings.
class Scanner {
public:
    Scanner(std::string_view code, const Style& style) : code_(code), style_(style) {}

    Literals run() {
        bool lineStart = true;
        while (at_ < code_.size()) {
            if (lineStart && skipBlockOrEnd()) continue;
            if (done_) break;
            const char c = code_[at_];
            lineStart = c == '\n';
            if (c == '\n') {
                ++at_;
                readHereDocuments();
                continue;
            }
            if (comment()) continue;
            if (style_.longBrackets && c == '[' && longString()) continue;
            if (style_.hereDocuments && c == '<' && hereDocument()) continue;
            if (style_.angleGlobs && c == '<' && angleGlob()) continue;
            if (style_.quotes.find(c) != std::string_view::npos) {
                bare_ = isGlobCall(nameBefore(at_));
                quoted(c);
                bare_ = false;
                continue;
            }
            if (c == '(' || c == '[') {
                const std::string_view name = nameBefore(at_);
                calls_.push_back({c == '(' ? isGlobCall(name) : name == "Dir", c == '(' && name == "rglob"});
                globCalls_ += calls_.back().glob;
                recursiveCalls_ += calls_.back().recursive;
            } else if ((c == ')' || c == ']') && !calls_.empty()) {
                globCalls_ -= calls_.back().glob;
                recursiveCalls_ -= calls_.back().recursive;
                calls_.pop_back();
            }
            ++at_;
        }
        return std::move(literals_);
    }

private:
    bool startsWith(std::string_view text) const { return code_.substr(at_).starts_with(text); }

    /// The identifier that ends before `at`, blanks between.
    std::string_view nameBefore(size_t at) const {
        while (at > 0 && (code_[at - 1] == ' ' || code_[at - 1] == '\t')) --at;
        size_t start = at;
        while (start > 0 && isIdentifier(code_[start - 1])) --start;
        return code_.substr(start, at - start);
    }

    /// A call matching a pattern against the folders' listings: Python's `glob.glob`,
    /// `glob.iglob` and `Path.rglob`, Perl's `glob` and `bsd_glob`, Ruby's `Dir.glob`, PHP's
    /// `glob`, Node's `globSync`.
    static bool isGlobCall(std::string_view name) {
        return name == "glob" || name == "iglob" || name == "rglob" || name == "bsd_glob" ||
               name == "globSync";
    }

    void add(std::string text) {
        // `rglob("beta")` matches "beta" at any depth: as "**/beta".
        if (recursiveCalls_ > 0 && !text.starts_with('/')) text.insert(0, "**/");
        literals_.strings.push_back(std::move(text));
        literals_.globbed.push_back(bare_ || globCalls_ > 0);
    }

    void toLineEnd() {
        const size_t end = code_.find('\n', at_);
        at_ = end == std::string_view::npos ? code_.size() : end;
    }

    /// At a line's start: a block that is no code (POD, `=begin`), or the end of the code.
    bool skipBlockOrEnd() {
        if (style_.endMarkers && (startsWith("__END__") || startsWith("__DATA__"))) {
            done_ = true;
            return false;
        }
        if (style_.blockStart.empty() || !startsWith(style_.blockStart)) return false;
        const size_t next = at_ + style_.blockStart.size();
        // Perl's POD starts with "=" and a letter; Ruby's block with "=begin" and a blank or its end.
        if (style_.blockStart == "=") {
            if (next >= code_.size() ||
                !((code_[next] >= 'a' && code_[next] <= 'z') || (code_[next] >= 'A' && code_[next] <= 'Z')))
                return false;
        } else if (next < code_.size() && code_[next] != ' ' && code_[next] != '\t' && code_[next] != '\n' &&
                   code_[next] != '\r') {
            return false;
        }
        for (;;) {
            toLineEnd();
            if (at_ >= code_.size()) return true;
            ++at_;
            if (startsWith(style_.blockEnd)) {
                toLineEnd();
                return true;
            }
        }
    }

    bool comment() {
        const char c = code_[at_];
        const char next = at_ + 1 < code_.size() ? code_[at_ + 1] : '\0';
        if (style_.hashComments && c == '#') {
            // Perl's `$#array` is no comment.
            if (at_ > 0 && (code_[at_ - 1] == '$' || code_[at_ - 1] == '@')) return false;
            toLineEnd();
            return true;
        }
        if (style_.slashComments && c == '/' && next == '/') {
            toLineEnd();
            return true;
        }
        if (style_.slashComments && c == '/' && next == '*') {
            const size_t end = code_.find("*/", at_ + 2);
            at_ = end == std::string_view::npos ? code_.size() : end + 2;
            return true;
        }
        if (style_.dashComments && c == '-' && next == '-') {
            at_ += 2;
            if (at_ < code_.size() && code_[at_] == '[' && longBracket()) return true;
            toLineEnd();
            return true;
        }
        return false;
    }

    /// At "[": a Lua long bracket ("[[", "[==["), skipped to its close; its text when it is one.
    std::optional<std::string> longBracketText() {
        size_t level = 0, open = at_ + 1;
        while (open < code_.size() && code_[open] == '=') ++level, ++open;
        if (open >= code_.size() || code_[open] != '[') return std::nullopt;
        const std::string close = "]" + std::string(level, '=') + "]";
        const size_t end = code_.find(close, open + 1);
        const size_t stop = end == std::string_view::npos ? code_.size() : end;
        std::string text(code_.substr(open + 1, stop - open - 1));
        at_ = end == std::string_view::npos ? code_.size() : end + close.size();
        return text;
    }
    bool longBracket() { return longBracketText().has_value(); }
    bool longString() {
        std::optional<std::string> text = longBracketText();
        if (!text) return false;
        add(std::move(*text));
        return true;
    }

    /// At "<": a here-document's start, its end word remembered for the next line.
    bool hereDocument() {
        size_t i = at_;
        size_t angles = 0;
        while (i < code_.size() && code_[i] == '<' && angles < 3) ++i, ++angles;
        if (angles < 2) return false;
        if (i < code_.size() && (code_[i] == '~' || code_[i] == '-')) ++i;
        char quote = '\0';
        if (i < code_.size() && (code_[i] == '"' || code_[i] == '\'')) quote = code_[i++];
        const size_t start = i;
        while (i < code_.size() && isIdentifier(code_[i])) ++i;
        if (i == start || (code_[start] >= '0' && code_[start] <= '9')) return false;
        // A bare end word is written in capitals; "x<<y" is a shift or an append.
        if (!quote && !(code_[start] == '_' || (code_[start] >= 'A' && code_[start] <= 'Z'))) return false;
        if (quote) {
            if (i >= code_.size() || code_[i] != quote) return false;
            ++i;
        }
        pending_.emplace_back(code_.substr(start, i - start - (quote ? 1 : 0)));
        at_ = i;
        return true;
    }

    /// At "<": Perl's glob operator, path patterns up to ">" on its line, split at blanks as
    /// `glob` splits them ("<~/opt/*/beta ~/bin/b?>"); a file handle ("<STDIN>", "<$fh>") or a
    /// comparison is none.
    bool angleGlob() {
        const size_t start = at_ + 1;
        if (start >= code_.size() || std::string_view("~/.*").find(code_[start]) == std::string_view::npos)
            return false;
        const size_t end = code_.find_first_of(">\n", start);
        if (end == std::string_view::npos || code_[end] != '>') return false;
        std::string_view patterns = code_.substr(start, end - start);
        if (patterns.find_first_of("/*?") == std::string_view::npos) return false;
        bare_ = true;
        while (!patterns.empty()) {
            const size_t blank = std::min(patterns.find_first_of(" \t"), patterns.size());
            if (blank > 0) add(std::string(patterns.substr(0, blank)));
            patterns.remove_prefix(std::min(blank + 1, patterns.size()));
        }
        bare_ = false;
        at_ = end + 1;
        return true;
    }

    /// After a newline: the bodies of the here-documents its line started, each a string.
    void readHereDocuments() {
        for (const std::string_view end : pending_) {
            std::string body;
            while (at_ < code_.size()) {
                const size_t lineEnd = std::min(code_.find('\n', at_), code_.size());
                std::string_view line = code_.substr(at_, lineEnd - at_);
                at_ = lineEnd < code_.size() ? lineEnd + 1 : lineEnd;
                std::string_view trimmed = line;
                while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
                    trimmed.remove_prefix(1);
                while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ';'))
                    trimmed.remove_suffix(1);
                if (trimmed == end) break;
                body.append(line).push_back('\n');
            }
            add(std::move(body));
        }
        pending_.clear();
    }

    void quoted(char quote) {
        if (style_.tripleQuotes && code_.substr(at_, 3) == std::string(3, quote)) {
            const std::string close(3, quote);
            std::string text;
            for (at_ += 3; at_ < code_.size() && code_.substr(at_, 3) != close; ++at_) {
                if (code_[at_] == '\\' && at_ + 1 < code_.size()) ++at_;
                text += code_[at_];
            }
            at_ = std::min(at_ + 3, code_.size());
            add(std::move(text));
            return;
        }
        const bool endsWithLine = style_.lineStrings && quote != '`';
        std::string text;
        for (++at_; at_ < code_.size() && code_[at_] != quote; ++at_) {
            if (endsWithLine && code_[at_] == '\n') break;
            if (code_[at_] == '\\' && at_ + 1 < code_.size()) ++at_;
            text += code_[at_];
        }
        if (at_ < code_.size() && code_[at_] == quote) ++at_;
        add(std::move(text));
    }

    std::string_view code_;
    const Style& style_;
    size_t at_ = 0;
    bool done_ = false;
    std::vector<std::string_view> pending_;
    Literals literals_;
    struct Call {
        bool glob = false;      // a glob call's brackets
        bool recursive = false; // `rglob`'s
    };
    std::vector<Call> calls_;   // the brackets open
    size_t globCalls_ = 0;      // how many of them are a glob call's
    size_t recursiveCalls_ = 0; // how many are `rglob`'s
    bool bare_ = false;         // the string read is given to a glob call without brackets
};

} // namespace

Literals literals(std::string_view code, ScriptLanguage language) {
    const Style style = styleOf(language);
    return Scanner(code, style).run();
}

std::vector<std::string> strings(std::string_view code, ScriptLanguage language) {
    return literals(code, language).strings;
}

bool expandsTilde(std::string_view code, ScriptLanguage language) {
    if (language == ScriptLanguage::tcl) return true;
    // A backquoted command, but JavaScript's backquotes are its strings.
    if (language != ScriptLanguage::javascript && code.find('`') != std::string_view::npos) return true;
    static constexpr std::string_view words[] = {
        "expanduser", "expand_path", "glob",    "bsd_glob", "system",    "popen",           "exec",
        "execSync",   "execute",     "shell",   "qx",       "getoutput", "getstatusoutput", "shell_exec",
        "passthru",   "proc_open",   "getline", "spawn"};
    return anyIdentifier(code, [](std::string_view word, size_t) {
        return std::ranges::find(words, word) != std::end(words);
    });
}

bool reachesHome(std::string_view code, const std::vector<std::string>& strings) {
    if (code.find("~/") != std::string_view::npos) return true;
    if (std::ranges::any_of(strings,
                            [](const std::string& text) { return text == "~" || text.starts_with("~/"); }))
        return true;
    static constexpr std::string_view words[] = {"HOME",     "expanduser",   "homedir",
                                                 "HomeDir",  "home_dir",     "getpwuid",
                                                 "homePath", "get_home_dir", "USERPROFILE"};
    return anyIdentifier(code, [code](std::string_view word, size_t at) {
        // `Path.home()`, `Dir.home`, `os.homedir()`.
        return std::ranges::find(words, word) != std::end(words) ||
               (word == "home" && at > 0 && code[at - 1] == '.');
    });
}

} // namespace pelx::CodeText
