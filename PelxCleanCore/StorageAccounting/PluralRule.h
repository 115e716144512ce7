#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelx {

/// Which plural form of a translation a count takes, as a catalog's "Plural-Forms" header says:
/// "nplurals=2; plural=(n > 1);" picks form 1 for 2 and more, form 0 for 0 and 1. The expression
/// is the C subset gettext defines (n, decimal numbers, ! * / % + - < > <= >= == != && || ?: and
/// parentheses), parsed once into a small tree. An immutable value once made; any thread.
class PluralRule {
public:
    /// The rule of a catalog without a header: two forms, the second for every count but 1.
    PluralRule();

    /// The rule in the "Plural-Forms" line of a catalog header (the header entry's whole text),
    /// or the default one when the header has no such line or it does not parse.
    [[nodiscard]] static PluralRule fromHeader(std::string_view header);
    /// "nplurals=N; plural=EXPR;" read as a rule; nothing when it does not parse or is deeper
    /// than a plural rule needs.
    [[nodiscard]] static std::optional<PluralRule> parse(std::string_view forms);

    /// The form `count` takes: the expression's value, and form 0 when that value lies outside
    /// the declared forms (or the expression divides by zero), as gettext does. Negative counts
    /// are read as their magnitude.
    [[nodiscard]] size_t form(int64_t count) const;
    [[nodiscard]] size_t forms() const { return forms_; }

    /// What the tree is made of; public so the parser in the implementation can build it.
    struct Node {
        enum class Kind : uint8_t { count, number, negation, binary, choice } kind;
        char operation = 0; // for `binary`: one of * / % + - < > l(<=) g(>=) = (==) ! (!=) & |
        uint64_t number = 0;
        uint32_t first = 0, second = 0, third = 0; // operands, indices into the node list
    };

private:
    PluralRule(size_t forms, std::vector<Node> nodes) : forms_(forms), nodes_(std::move(nodes)) {}
    [[nodiscard]] std::optional<uint64_t> evaluate(uint32_t node, uint64_t n) const;

    size_t forms_;
    std::vector<Node> nodes_; // the root is the last node
};

} // namespace pelx
