/*
 * Parses a catalog's plural expression into a flat list of nodes and evaluates it for a count. The
 * header line is located and split into its two fields, a recursive descent parser appends each
 * operand before the node that uses it, and the finished list moves into the rule. Choosing a form
 * then starts at the last node, the root, and recurses through the indices. A header that does not
 * parse yields the default rule, and an evaluation that fails yields form 0.
 */
#include "StorageAccounting/PluralRule.h"

#include <array>
#include <cctype>
#include <span>

namespace pelx {

namespace {

/// Far beyond any language's rule (the longest known use a few dozen nodes), small enough that
/// neither the parser's nor the evaluation's recursion can exhaust the stack.
constexpr size_t maximumNodes = 256;
// Counts nested choices, parentheses and negations; passing from one precedence rank to the next
// does not add to it.
constexpr int maximumDepth = 48;
constexpr size_t maximumForms = 16;

using Node = PluralRule::Node;

// One character names each operator in the tree; the two-character tokens get a code of their own,
// and evaluation switches on the same codes.
struct Operator {
    std::string_view token;
    char code;
};

/// The binary operators by precedence, loosest first; within a rank the longer token comes first
/// so "<=" is not read as "<".
constexpr Operator logicalOr[] = {{"||", '|'}};
constexpr Operator logicalAnd[] = {{"&&", '&'}};
constexpr Operator equality[] = {{"==", '='}, {"!=", '!'}};
constexpr Operator relation[] = {{"<=", 'l'}, {">=", 'g'}, {"<", '<'}, {">", '>'}};
constexpr Operator sum[] = {{"+", '+'}, {"-", '-'}};
constexpr Operator product[] = {{"*", '*'}, {"/", '/'}, {"%", '%'}};
constexpr std::array<std::span<const Operator>, 6> ranks{logicalOr, logicalAnd, equality,
                                                         relation,  sum,        product};

/// Recursive descent over the expression, lowest precedence first; every step that fails
/// leaves `failed` set and the result is discarded.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<std::vector<Node>> run() {
        const auto root = choice(0);
        skipSpace();
        // The whole text must be used up: "n 1" leaves the 1 unread and is refused.
        if (!root || failed_ || at_ != text_.size()) return std::nullopt;
        return std::move(nodes_);
    }

private:
    // Returns the new node's index. As operands are added first, every index in a node is smaller
    // than its own and the root comes last: "n != 1" becomes count at 0, number at 1 and the
    // comparison at 2.
    std::optional<uint32_t> add(Node node) {
        if (nodes_.size() >= maximumNodes) return fail();
        nodes_.push_back(node);
        return static_cast<uint32_t>(nodes_.size() - 1);
    }
    std::optional<uint32_t> fail() {
        failed_ = true;
        return std::nullopt;
    }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Skips leading space even when the token does not match; on a match it moves past the token.
    bool take(std::string_view token) {
        skipSpace();
        if (!text_.substr(at_).starts_with(token)) return false;
        at_ += token.size();
        return true;
    }
    /// The code of the operator of `table` next in the text; 0 when none is.
    char takeOperator(std::span<const Operator> table) {
        for (const Operator& candidate : table) {
            if (take(candidate.token)) return candidate.code;
        }
        return 0;
    }

    std::optional<uint32_t> binary(char operation, std::optional<uint32_t> left,
                                   std::optional<uint32_t> right) {
        if (!left || !right) return fail();
        return add({.kind = Node::Kind::binary, .operation = operation, .first = *left, .second = *right});
    }

    // Parses a condition and, after "?", two branches that are full expressions themselves. In
    // "n==1 ? 0 : n==2 ? 1 : 2" the second choice thus becomes the last branch of the first.
    std::optional<uint32_t> choice(int depth) {
        if (depth > maximumDepth) return fail();
        const auto condition = level(0, depth);
        if (!condition || !take("?")) return condition;
        const auto yes = choice(depth + 1);
        if (!take(":")) return fail();
        const auto no = choice(depth + 1);
        if (!yes || !no) return fail();
        return add({.kind = Node::Kind::choice, .first = *condition, .second = *yes, .third = *no});
    }

    /// The operands joined by the operators of `rank` and tighter ones, left to right.
    std::optional<uint32_t> level(size_t rank, int depth) {
        // Past the tightest rank only a single operand is left to read.
        if (rank == ranks.size()) return unary(depth);
        auto left = level(rank + 1, depth);
        // Folding each result into the left operand groups from the left: "n-1-1" means (n-1)-1. A
        // failed operand makes the left side empty and ends the loop.
        while (left) {
            const char operation = takeOperator(ranks[rank]);
            if (operation == 0) break;
            left = binary(operation, left, level(rank + 1, depth));
        }
        return left;
    }

    // Reads a negation, a parenthesised expression, n or a decimal number. It checks the depth
    // itself because a run of "!" recurses here without passing through a choice.
    std::optional<uint32_t> unary(int depth) {
        if (depth > maximumDepth) return fail();
        if (take("!")) {
            const auto operand = unary(depth + 1);
            if (!operand) return fail();
            return add({.kind = Node::Kind::negation, .first = *operand});
        }
        if (take("(")) {
            const auto inner = choice(depth + 1);
            if (!take(")")) return fail();
            return inner;
        }
        if (take("n")) return add({.kind = Node::Kind::count});
        skipSpace();
        uint64_t value = 0;
        const size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // Up to this bound, multiplying by ten and adding a digit as large as 9 still fits in
            // 64 bits.
            if (value > (UINT64_MAX - 9) / 10) return fail();
            value = value * 10 + static_cast<uint64_t>(text_[at_++] - '0');
        }
        // No digit means no operand at all, which also refuses an empty expression or an unknown
        // character.
        if (at_ == start) return fail();
        return add({.kind = Node::Kind::number, .number = value});
    }

    std::string_view text_;
    size_t at_ = 0;
    bool failed_ = false;
    std::vector<Node> nodes_;
};

/// The text after `name=` in `forms`, up to the next ";" (or the end).
std::optional<std::string_view> field(std::string_view forms, std::string_view name) {
    // A match must begin a field, so the search for "plural" in "nplurals=2; plural=n != 1;" skips
    // the match inside "nplurals" and stops at the second one.
    for (size_t at = forms.find(name); at != std::string_view::npos; at = forms.find(name, at + 1)) {
        const bool starts =
            at == 0 || forms[at - 1] == ';' || std::isspace(static_cast<unsigned char>(forms[at - 1]));
        size_t after = at + name.size();
        while (after < forms.size() && forms[after] == ' ') ++after;
        if (!starts || after >= forms.size() || forms[after] != '=') continue;
        const std::string_view value = forms.substr(after + 1);
        return value.substr(0, value.find(';'));
    }
    return std::nullopt;
}

} // namespace

// The built-in text satisfies the parser, so the result can be dereferenced without a check.
PluralRule::PluralRule() : PluralRule(*parse("nplurals=2; plural=n != 1;")) {}

std::optional<PluralRule> PluralRule::parse(std::string_view forms) {
    const auto count = field(forms, "nplurals");
    const auto expression = field(forms, "plural");
    if (!count || !expression) return std::nullopt;
    size_t declared = 0;
    for (const char c : *count) {
        if (c == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        declared = declared * 10 + static_cast<size_t>(c - '0');
        // Checking after each digit keeps the number small, so a long run of digits cannot
        // overflow it.
        if (declared > maximumForms) return std::nullopt;
    }
    // No forms would leave even the fallback form 0 undeclared; an empty number field ends up here
    // as well.
    if (declared == 0) return std::nullopt;
    auto nodes = Parser(*expression).run();
    if (!nodes) return std::nullopt;
    return PluralRule(declared, std::move(*nodes));
}

PluralRule PluralRule::fromHeader(std::string_view header) {
    constexpr std::string_view label = "Plural-Forms:";
    for (size_t start = 0; start < header.size();) {
        size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(start, end - start);
        if (line.starts_with(label)) {
            if (auto rule = parse(line.substr(label.size()))) return std::move(*rule);
            // The first line with the label decides; when it does not parse, later lines are not
            // tried.
            break;
        }
        start = end + 1;
    }
    return {};
}

// Computes the value of the subtree at an index, or nothing when a part it needs fails. Operands
// have smaller indices than their node, so the recursion ends. Arithmetic is unsigned and wraps:
// n-1 for 0 gives the largest 64-bit value, which as a final result falls outside the declared
// forms.
std::optional<uint64_t> PluralRule::evaluate(uint32_t index, uint64_t n) const {
    const Node& node = nodes_[index];
    switch (node.kind) {
    case Node::Kind::count:
        return n;
    case Node::Kind::number:
        return node.number;
    case Node::Kind::negation: {
        const auto value = evaluate(node.first, n);
        if (!value) return std::nullopt;
        return *value == 0 ? 1 : 0;
    }
    case Node::Kind::choice: {
        const auto condition = evaluate(node.first, n);
        if (!condition) return std::nullopt;
        // Only the chosen branch is evaluated, so a division by zero in the other one does no
        // harm.
        return evaluate(*condition != 0 ? node.second : node.third, n);
    }
    case Node::Kind::binary:
        break;
    }
    const auto left = evaluate(node.first, n);
    if (!left) return std::nullopt;
    // && and || look at their right side only when they need it, as in C.
    if (node.operation == '&' && *left == 0) return 0;
    if (node.operation == '|' && *left != 0) return 1;
    const auto right = evaluate(node.second, n);
    if (!right) return std::nullopt;
    const uint64_t a = *left, b = *right;
    switch (node.operation) {
    case '*':
        return a * b;
    case '/':
        // Division by zero gives nothing, which passes up through the enclosing nodes instead of
        // trapping.
        return b == 0 ? std::nullopt : std::optional<uint64_t>(a / b);
    case '%':
        return b == 0 ? std::nullopt : std::optional<uint64_t>(a % b);
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '<':
        return a < b;
    case '>':
        return a > b;
    case 'l':
        return a <= b;
    case 'g':
        return a >= b;
    case '=':
        return a == b;
    case '!':
        return a != b;
    case '&':
    case '|':
        // The left side did not settle the result above, so the right side alone decides it,
        // reduced to 0 or 1.
        return b != 0;
    default:
        return std::nullopt;
    }
}

size_t PluralRule::form(int64_t count) const {
    // Negating in unsigned arithmetic also covers the lowest 64-bit count, whose magnitude has no
    // signed representation.
    const uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    const auto value = evaluate(static_cast<uint32_t>(nodes_.size() - 1), n);
    // With two forms and "plural=n", count 1 takes form 1, while count 5 gives 5, which is out of
    // range, and takes form 0.
    return value && *value < forms_ ? static_cast<size_t>(*value) : 0;
}

} // namespace pelx
