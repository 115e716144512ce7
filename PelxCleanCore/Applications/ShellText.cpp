#include "Applications/ShellText.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pelx {
namespace {

// Real scripts nest substitutions two or three deep; the bound keeps the stack small on bad input.
constexpr int maximumDepth = 32;
// An arithmetic command ("((…))") is a short expression; a longer text opening with "((" is read as
// subshells, which bounds the look ahead at each "((" of bad input.
constexpr size_t maximumArithmetic = 512;
// Closes a substitution an escaped backquote opened inside backquotes: the next escaped one.
constexpr char nestedBackquote = '\\';

class Lexer {
    /// True when what starts at `at`, just past "$(", is "(" and the ")" closing it is followed by
    /// ")": an arithmetic expansion, as the shell tells it from a command substitution starting
    /// with a subshell. A quote or a backquote before its end: not told, read as commands.
    /// Only the next `most` bytes are looked at; past them, not told.
    [[nodiscard]] bool isArithmetic(size_t at, size_t most = SIZE_MAX) const {
        if (at >= text_.size() || text_[at] != '(') return false;
        int depth = 0;
        const size_t end = most < text_.size() - at ? at + most : text_.size();
        for (; at < end; ++at) {
            const char c = text_[at];
            if (c == '\'' || c == '"' || c == '`') return false;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return at + 1 < text_.size() && text_[at + 1] == ')';
        }
        return false;
    }

public:
    Lexer(std::string_view text, ShellText& out) : text_(text), out_(out) {}

    /// Commands from the current position to the end, or past `closing` (`)`, `` ` ``, `]` or
    /// `nestedBackquote`) when it closes a substitution; the positions of the commands read at this
    /// level. In `arithmetic`, `<` and `>` are operators, never redirections nor here-documents.
    std::vector<size_t> read(char closing, int depth, bool arithmetic = false) {
        std::vector<size_t> own;
        ShellText::Command current;
        std::string word;
        bool inWord = false;
        bool target = false;
        char quote = 0;
        int parentheses = 0;
        int brackets = 0; // "[" opened in `$[…]`, an array's index
        // The here-documents met on the line, by the word ending each and the position of the
        // command given it (`pending` until that command ends): their lines are its input.
        struct HereDocument {
            std::string last;
            size_t command;
        };
        constexpr size_t pending = SIZE_MAX;
        std::vector<HereDocument> hereDocuments;
        bool hereDocument = false;
        bool hereString = false;
        // Where in `own` the commands a single "|" joins so far start: the alternatives of a case's
        // pattern when a ")" that no "(" opened follows.
        constexpr size_t none = SIZE_MAX;
        size_t alternatives = none;
        // Just past `case WORD in` or a clause's ";;": a "(" there opens a pattern, not a subshell.
        bool patternOpens = false;
        // Every word of the command so far is a keyword a list starts with (`startsList`).
        bool leading = true;
        const auto finish = [&] {
            if (inWord && !target) group(current.words, word, leading);
            if (inWord && target && hereDocument) hereDocuments.push_back({word, pending});
            if (inWord && target && hereString) current.input = word;
            if (inWord)
                patternOpens = !target && word == "in" && current.words.size() >= 2 &&
                               current.words[current.words.size() - 2] == "case";
            if (inWord) (target ? current.targets : current.words).push_back(std::move(word));
            if (inWord) target = hereDocument = hereString = false;
            word.clear();
            inWord = false;
        };
        const auto end = [&] {
            finish();
            target = false;
            if (current.words.empty() && current.targets.empty()) return;
            for (HereDocument& document : hereDocuments)
                if (document.command == pending) document.command = out_.commands.size();
            if (!bodies_.empty()) current.function = bodies_.back().function;
            own.push_back(out_.commands.size());
            out_.commands.push_back(std::move(current));
            current = {};
            leading = true;
        };
        // The terms of an arithmetic expression up to `closer`, as commands marked never run.
        const auto terms = [&](char closer) {
            std::vector<size_t> inner = read(closer, depth + 1, true);
            for (const size_t position : inner) out_.commands[position].arithmetic = true;
            return inner;
        };
        const auto substitute = [&](char closer) {
            const size_t number = out_.substitutions.size();
            out_.substitutions.emplace_back();
            std::vector<size_t> inner = closer == ']' || (closer == ')' && isArithmetic(at_))
                                            ? terms(closer)
                                            : read(closer, depth + 1);
            out_.substitutions[number] = std::move(inner);
            word += ShellText::mark;
            word += std::to_string(number);
            word += ShellText::markEnd;
            inWord = true;
        };
        for (; at_ < text_.size(); ++at_) {
            const char c = byte(text_[at_]);
            const bool next = at_ + 1 < text_.size();
            if (quote == '\'') {
                if (c == '\'')
                    quote = 0;
                else
                    word += c;
                continue;
            }
            if (quote == '"') {
                if (c == '"') {
                    quote = 0;
                } else if (c == '\\' && next &&
                           std::string_view("\"\\$`").find(text_[at_ + 1]) != std::string_view::npos) {
                    word += text_[++at_];
                } else if (c == '$' && next && (text_[at_ + 1] == '(' || text_[at_ + 1] == '[') &&
                           depth < maximumDepth) {
                    ++at_;
                    ++at_;
                    substitute(text_[at_ - 1] == '(' ? ')' : ']');
                    --at_;
                } else if (c == '`' && closing != '`' && depth < maximumDepth) {
                    ++at_;
                    substitute('`');
                    --at_;
                } else if (c == '`' && closing == '`') {
                    // A backquote inside quotes inside backquotes closes them all, as old shells read it.
                    end();
                    ++at_;
                    return own;
                } else {
                    word += c;
                }
                continue;
            }
            if (arithmetic && (c == '<' || c == '>')) {
                word += c;
                inWord = true;
                continue;
            }
            if (closing == ']' && (c == '[' || c == ']')) {
                if (c == '[') {
                    ++brackets;
                } else if (brackets-- == 0) {
                    end();
                    ++at_;
                    return own;
                }
                word += c;
                inWord = true;
                continue;
            }
            switch (c) {
            case ' ':
            case '\t':
                finish();
                break;
            case '\n':
                end();
                alternatives = none;
                for (const HereDocument& document : hereDocuments)
                    out_.commands[document.command].input = hereDocumentLines(document.last);
                hereDocuments.clear();
                break;
            case '|': {
                const size_t before = own.size();
                end();
                if (next && text_[at_ + 1] == '|') {
                    ++at_;
                    alternatives = none;
                } else {
                    if (alternatives == none && own.size() > before) alternatives = before;
                    // A pipe: the next command reads what this one writes.
                    if (own.size() > before) out_.commands[own.back()].outputRead = true;
                    if (next && text_[at_ + 1] == '&') ++at_;
                    current.inputElsewhere = true;
                }
                break;
            }
            case '\r':
            case ';':
            case '&':
                end();
                alternatives = none;
                patternOpens = c == ';' && next && text_[at_ + 1] == ';';
                if (patternOpens) ++at_;
                break;
            case '(':
                // "NAME()": a function's definition, its body the group that follows.
                if (!patternOpens && !target) {
                    finish();
                    if (const std::optional<size_t> close = definition(current.words)) {
                        current = {};
                        leading = true;
                        at_ = *close;
                        break;
                    }
                }
                // "((…))", a `for ((…))` too: arithmetic, its terms never run.
                if (!patternOpens && !inWord && next && text_[at_ + 1] == '(' &&
                    isArithmetic(at_ + 1, maximumArithmetic) && depth < maximumDepth) {
                    end();
                    alternatives = none;
                    ++at_;
                    (void)terms(')');
                    --at_;
                    break;
                }
                // "> >(…)": what the command writes is read by the commands inside.
                if (target && !inWord && at_ > 0 && text_[at_ - 1] == '>') current.outputRead = true;
                if (!std::exchange(patternOpens, false)) ++parentheses;
                end();
                alternatives = none;
                break;
            case ')':
                if (closing == ')' && parentheses == 0) {
                    end();
                    ++at_;
                    return own;
                }
                if (parentheses == 0) {
                    // A case's pattern, with the alternatives before it: no command.
                    finish();
                    current.pattern = !current.words.empty();
                    for (size_t at = alternatives; at != none && at < own.size(); ++at)
                        out_.commands[own[at]].pattern = true;
                }
                alternatives = none;
                parentheses = std::max(0, parentheses - 1);
                end();
                break;
            case '`':
                if (closing == '`') {
                    end();
                    ++at_;
                    return own;
                }
                if (depth >= maximumDepth) {
                    end();
                    break;
                }
                ++at_;
                substitute('`');
                --at_;
                break;
            case '<':
            case '>':
                // "2>": the number is the redirected descriptor, no word.
                if (inWord && std::ranges::all_of(word, [](char d) { return d >= '0' && d <= '9'; })) {
                    word.clear();
                    inWord = false;
                }
                finish();
                hereString = c == '<' && text_.substr(at_).starts_with("<<<");
                hereDocument = c == '<' && text_.substr(at_).starts_with("<<") && !hereString;
                if (c == '<' && !hereString && !hereDocument) current.inputElsewhere = true;
                while (at_ + 1 < text_.size() &&
                       std::string_view("<>&|").find(text_[at_ + 1]) != std::string_view::npos)
                    ++at_;
                if (hereDocument && at_ + 1 < text_.size() && text_[at_ + 1] == '-') ++at_;
                target = true;
                break;
            case '\'':
            case '"':
                quote = c;
                inWord = true;
                break;
            case '\\':
                if (next) {
                    if (text_[at_ + 1] == '\n') {
                        ++at_;
                        break;
                    }
                    // Inside backquotes an escaped one opens a substitution of its own, which the
                    // next escaped one closes, as old shells nest them.
                    if (text_[at_ + 1] == '`' && closing == nestedBackquote) {
                        end();
                        at_ += 2;
                        return own;
                    }
                    if (text_[at_ + 1] == '`' && closing == '`' && depth < maximumDepth) {
                        at_ += 2;
                        substitute(nestedBackquote);
                        --at_;
                        break;
                    }
                    word += byte(text_[++at_]);
                    inWord = true;
                }
                break;
            case '#':
                if (!inWord) {
                    while (at_ + 1 < text_.size() && text_[at_ + 1] != '\n') ++at_;
                    break;
                }
                word += c;
                break;
            case '$':
                if (next && text_[at_ + 1] == '[' && depth < maximumDepth) {
                    at_ += 2;
                    substitute(']');
                    --at_;
                    break;
                }
                if (next && text_[at_ + 1] == '(') {
                    if (depth >= maximumDepth) {
                        ++parentheses;
                        ++at_;
                        end();
                        break;
                    }
                    at_ += 2;
                    substitute(')');
                    --at_;
                    break;
                }
                [[fallthrough]];
            default:
                word += c;
                inWord = true;
            }
        }
        end();
        return own;
    }

private:
    /// A keyword a list's command may follow: a group's brace after it opens or closes it.
    static bool startsList(std::string_view word) {
        return word == "{" || word == "}" || word == "!" || word == "if" || word == "then" ||
               word == "else" || word == "elif" || word == "do" || word == "while" || word == "until" ||
               word == "time";
    }

    /// Notes the group `word` (the next word of the command whose words are `words`, `leading`
    /// while each is a keyword a list starts with) opens or closes: a function's body after its
    /// definition, or any other. Keeps `leading` for the words with `word`.
    void group(std::vector<std::string>& words, const std::string& word, bool& leading) {
        // "function NAME {": its definition and its body's start at once.
        if (word == "{" && words.size() == 2 && words[0] == "function" && isName(words[1])) {
            pending_ = out_.functions.size();
            out_.functions.push_back({words[1]});
            words.clear();
            leading = true;
        }
        const bool atStart = leading;
        leading = leading && startsList(word);
        if (!atStart) return;
        if (word == "{") {
            ++groups_;
            if (pending_) bodies_.push_back({*std::exchange(pending_, std::nullopt), groups_});
        } else if (word == "}") {
            if (!bodies_.empty() && bodies_.back().groups == groups_) {
                out_.functions[bodies_.back().function].closed = true;
                bodies_.pop_back();
            }
            groups_ = std::max(0, groups_ - 1);
        } else if (words.empty()) {
            // A body that is no group ("NAME() ( … )"): nothing of it is told.
            pending_.reset();
        }
    }

    /// When `words`, just before a "(" at the current position, are "NAME" or "function NAME"
    /// and a ")" follows with only blanks between: the function is noted, its body awaited, and
    /// the position of that ")" returned.
    std::optional<size_t> definition(const std::vector<std::string>& words) {
        const bool named = (words.size() == 1 && isName(words[0])) ||
                           (words.size() == 2 && words[0] == "function" && isName(words[1]));
        if (!named) return std::nullopt;
        const size_t close = text_.find_first_not_of(" \t", at_ + 1);
        if (close == std::string_view::npos || text_[close] != ')') return std::nullopt;
        pending_ = out_.functions.size();
        out_.functions.push_back({words.back()});
        return close;
    }

    /// A name a function may have: no quote, expansion or operator in it.
    static bool isName(std::string_view word) {
        return !word.empty() && std::ranges::all_of(word, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view("_-.:@+").find(c) != std::string_view::npos;
        });
    }

    /// The lines of a here-document up to the line `last` (tabs before it allowed), or to the end;
    /// leaves the position on that line's end.
    std::string hereDocumentLines(std::string_view last) {
        std::string lines;
        while (at_ + 1 < text_.size()) {
            const size_t start = at_ + 1;
            size_t end = text_.find('\n', start);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(start, end - start);
            at_ = end;
            std::string_view bare = line;
            while (bare.starts_with('\t')) bare.remove_prefix(1);
            if (bare == last) break;
            for (const char c : line) lines += byte(c);
            lines += '\n';
        }
        return lines;
    }

    /// An input byte as it stands in a word: never a mark.
    static char byte(char c) {
        return c == ShellText::mark || c == ShellText::markEnd ? ShellText::unknown : c;
    }

    std::string_view text_;
    ShellText& out_;
    size_t at_ = 0;
    // Groups ("{ … }") open, the function bodies among them (innermost last) by the count of
    // groups open at their start, and a function defined whose body is awaited.
    struct Body {
        size_t function;
        int groups;
    };
    int groups_ = 0;
    std::vector<Body> bodies_;
    std::optional<size_t> pending_;
};

} // namespace

ShellText ShellText::parse(std::string_view text) {
    ShellText parsed;
    Lexer lexer(text, parsed);
    (void)lexer.read(0, 0);
    return parsed;
}

} // namespace pelx
