#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelx {

/// A shell's text split into its simple commands the lenient way: blanks separate words, quotes
/// group, a backslash keeps the next character; `;`, `&`, `|`, newlines and parentheses end a
/// command, a `)` that no `(` opened ending a case clause's pattern (a `(` just past `case WORD in`
/// or `;;` opening one); the word after `<` or `>` is a
/// redirection's target; a `#` starting a word starts a comment; the lines of a here-document are no
/// commands, only the input of the command that holds it. A function's definition (`NAME()`,
/// `function NAME`) is no command; the commands of its `{ … }` body are marked as its. A quote left
/// open runs to the end. Whatever the syntax, every word is kept. Each substitution (`$(…)` or
/// backquotes, an escaped pair inside backquotes nesting, inside double quotes as outside) is read as
/// commands of its own, listed before the command holding it, and stands in its word as a mark that
/// `WordExpansion` reads. An input byte that is `mark` or `markEnd` stands as `unknown`, so that no
/// text can make a mark of its own. Nothing is expanded or run. A plain value; `parse` is pure, any
/// thread.
struct ShellText {
    /// One simple command: its words, and the targets of its redirections.
    struct Command {
        std::vector<std::string> words;
        std::vector<std::string> targets;
        /// The lines of its last here-document (`<<`, up to their end line) or the word of its last
        /// here-string (`<<<`): text given to the command to read; nothing when none is given.
        std::optional<std::string> input{};
        /// Its standard input is read from elsewhere: the output of the command before it in a pipe,
        /// or a file (`<`).
        bool inputElsewhere = false;
        /// Its standard output is read by another command: the next one in a pipe, or one in a
        /// process substitution (`> >(…)`).
        bool outputRead = false;
        /// Ended by a ")" that no "(" opened, or joined by "|" to one so ended: a case clause's
        /// pattern, matched against a word and never run.
        bool pattern = false;
        /// The function whose body holds it, the innermost, by its place in `functions`;
        /// `noFunction` outside any.
        size_t function = noFunction;
        /// The terms of arithmetic (`$((…))`, `$[…]`, `((…))`, `for ((…))`): numbers and variables,
        /// never run; its `<` and `>` are operators. A command substituted in it is read as any other.
        bool arithmetic = false;

        friend bool operator==(const Command&, const Command&) = default;
    };

    static constexpr size_t noFunction = SIZE_MAX;

    /// A function the text defines (`NAME() { … }`, `function NAME { … }`): its name, and whether
    /// the `}` ending its body was met. A body that is no `{ … }` group holds no command.
    struct Function {
        std::string name;
        bool closed = false;

        friend bool operator==(const Function&, const Function&) = default;
    };

    /// In a word, `mark`, the substitution's number in decimal and `markEnd` stand for its output.
    static constexpr char mark = '\x01';
    static constexpr char markEnd = '\x02';
    /// Stands in a word for a part that cannot be told: here, an input byte that is `mark` or `markEnd`.
    static constexpr char unknown = '\x03';

    /// Every simple command in reading order, those of the substitutions included.
    std::vector<Command> commands;
    /// For each substitution, by its number: the positions in `commands` of its own commands
    /// (not those of a substitution inside it).
    std::vector<std::vector<size_t>> substitutions;
    /// Every function defined, in reading order.
    std::vector<Function> functions;

    /// `text` read in time linear in its length; substitutions nest at most a few dozen deep,
    /// deeper ones end the command as a parenthesis does.
    [[nodiscard]] static ShellText parse(std::string_view text);
};

} // namespace pelx
