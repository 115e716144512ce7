/*
 * Checks how gettext plural expressions are read and how the form they pick reaches a translated
 * message. The first two tests call PluralRule::parse directly: good rules are evaluated through
 * form(), bad ones must give no rule. The third enters through a catalog header, where a missing
 * or unreadable rule yields the English one instead of a failure. The last parses MO data built in
 * memory into a MessageCatalog and asks find() for a message by count, so that header, rule and
 * stored forms work together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageAccounting/MessageCatalog.h"
#include "StorageAccounting/PluralRule.h"
#include "Support/MoFile.h"

namespace pelx {
namespace {

using namespace std::string_literals;

// Each pick pairs a count with the index of the expected form. In the Polish rule 22 gives 22%10 =
// 2 and 22%100 = 22, hence form 1, while 12 fails the condition on n%100 and gets form 2. In the
// first rule -1 must take the singular form, although -1 != 1 is true as plain arithmetic.
TEST(PluralRuleTest, LanguagesPickTheirFormsByCount) {
    const struct {
        const char* forms;
        std::vector<std::pair<int64_t, size_t>> picks; // count, form
    } cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {-1, 0}, {1000000, 1}}},
        {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {1500, 1}}},
        {"nplurals=1; plural=0;", {{0, 0}, {7, 0}}},
        // Polish: one, few (2-4 but not 12-14), many.
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {0, 2}}},
        // Arabic: six forms.
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {100, 5}, {102, 5}}},
        {"plural=!(n == 1); nplurals=2;", {{1, 0}, {3, 1}}}, // either order
    };
    for (const auto& c : cases) {
        const auto rule = PluralRule::parse(c.forms);
        ASSERT_TRUE(rule) << c.forms;
        for (const auto& [count, form] : c.picks)
            EXPECT_EQ(rule->form(count), form) << c.forms << " n=" << count;
    }
}

TEST(PluralRuleTest, BrokenRulesAreRefusedAndOutOfRangeValuesTakeTheFirstForm) {
    for (const char* broken : {
             "",
             "nplurals=2;",
             "plural=n != 1;",
             "nplurals=0; plural=0;",
             "nplurals=2; plural=;",
             "nplurals=2; plural=(n != 1;",
             "nplurals=2; plural=n !!= 1;",
             "nplurals=2; plural=m;",
             "nplurals=2; plural=n ? 1;",
             "nplurals=x; plural=n;",
             "nplurals=99; plural=n;",
             "nplurals=2; plural=99999999999999999999999;",
         }) {
        EXPECT_FALSE(PluralRule::parse(broken)) << broken;
    }
    // Nesting deeper than any language needs is refused rather than recursed into.
    EXPECT_FALSE(PluralRule::parse("nplurals=2; plural=" + std::string(5000, '(') + "n" +
                                   std::string(5000, ')') + ";"));
    EXPECT_FALSE(PluralRule::parse("nplurals=2; plural=" + std::string(5000, '!') + "n;"));
    // 2,000 additions nest no brackets, yet a flat chain of this length must be refused as well.
    std::string longChain = "nplurals=2; plural=n";
    for (int i = 0; i < 2000; ++i) longChain += "+n";
    EXPECT_FALSE(PluralRule::parse(longChain + ";"));

    const auto rule = PluralRule::parse("nplurals=2; plural=n;");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->form(1), 1u);
    EXPECT_EQ(rule->form(5), 0u); // beyond the declared forms
    // At n = 1 the divisor is 0 and the answer must be form 0; at n = 2 the result is 2 / 1 = 2,
    // the last of the three forms.
    const auto divides = PluralRule::parse("nplurals=3; plural=2 / (n - 1);");
    ASSERT_TRUE(divides);
    EXPECT_EQ(divides->form(1), 0u); // divides by zero
    EXPECT_EQ(divides->form(2), 2u);
}

TEST(PluralRuleTest, TheHeaderLineDecidesAndAMissingOneMeansEnglish) {
    const PluralRule french = PluralRule::fromHeader(
        "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n > 1);\n");
    EXPECT_EQ(french.form(0), 0u);
    const PluralRule none = PluralRule::fromHeader("Content-Type: text/plain; charset=UTF-8\n");
    // Zero tells the two rules apart: English gives it the plural form 1, the French rule above
    // gives it form 0.
    EXPECT_EQ(none.form(0), 1u);
    EXPECT_EQ(none.form(1), 0u);
    const PluralRule broken = PluralRule::fromHeader("Plural-Forms: nplurals=2; plural=(n >;\n");
    EXPECT_EQ(broken.form(0), 1u);
}

TEST(PluralRuleTest, ACatalogAnswersEachCountWithItsForm) {
    const std::string key = "%@ items";
    // An MO key holds the singular and the plural text with a NUL between them, and the forms are
    // joined the same way. The s suffix on the literals keeps those NULs in the string.
    const auto entry = [&](const std::string& forms) { return std::pair(key + '\0' + key, forms); };
    const struct {
        const char* header;
        std::string forms;
        std::vector<std::pair<int64_t, std::string>> answers;
    } cases[] = {
        {"Plural-Forms: nplurals=2; plural=(n > 1);\n",
         "%@ élément\0%@ éléments"s,
         {{0, "%@ élément"}, {1, "%@ élément"}, {2, "%@ éléments"}}},
        {"Plural-Forms: nplurals=2; plural=(n != 1);\n",
         "%@ item\0%@ items"s,
         {{0, "%@ items"}, {1, "%@ item"}, {2, "%@ items"}}},
        // A rule naming a form the entry lacks, or left empty, falls back to the first.
        {"Plural-Forms: nplurals=3; plural=n;\n", "one\0\0"s, {{1, "one"}, {2, "one"}, {9, "one"}}},
        // An entry without plural forms answers every count alike.
        {"Plural-Forms: nplurals=2; plural=(n != 1);\n", "all", {{1, "all"}, {5, "all"}}},
    };
    for (const auto& c : cases) {
        const auto catalog = MessageCatalog::parse(test::moFile({{"", c.header}, entry(c.forms)}));
        ASSERT_TRUE(catalog);
        for (const auto& [count, expected] : c.answers) {
            const std::string* found = catalog->find(key, count);
            ASSERT_TRUE(found) << count;
            EXPECT_EQ(*found, expected) << c.header << " n=" << count;
        }
        // Without a count the first form is returned, which is the text up to the first NUL.
        EXPECT_EQ(*catalog->find(key), c.forms.substr(0, c.forms.find('\0')));
    }
    // The first form is empty here, so the entry counts as untranslated: count 2 finds nothing
    // even though the second form has text.
    const auto untranslated = MessageCatalog::parse(test::moFile({entry("\0%@ items"s)}));
    ASSERT_TRUE(untranslated);
    EXPECT_FALSE(untranslated->find(key, 2));
}

} // namespace
} // namespace pelx
