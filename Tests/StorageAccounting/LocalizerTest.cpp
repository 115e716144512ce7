/*
 * Checks text lookup from the template of keys to the string a user reads. Some tests point
 * Localizer at the built catalogs or at small ones written to a temporary directory, then call L
 * or Ln and compare the result; this covers fallback between languages, plural forms, digit
 * grouping and lookups during locale changes. Others read the extracted keys and the built
 * catalogs directly, to compare placeholders and search for unwanted words. Bundle, locale and the
 * plural switch are static settings of Localizer, so a test sets them before its lookups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "StorageAccounting/FileCategory.h"
#include "StorageAccounting/Localizer.h"
#include "StorageAccounting/MessageCatalog.h"
#include "StorageAccounting/PluralText.h"
#include "Support/MoFile.h"
#include "Support/SavedLocalizer.h"
#include "Support/TempDir.h"

// The no-break space French groups digits with.
#define NBSP "\u00a0"

namespace pelx {
namespace {

using namespace std::string_literals;

/// The keys of a template written by scripts/extract-texts: each msgid, its continuation lines
/// joined and its C escapes undone; the header's empty msgid is left out.
std::vector<std::string> templateKeys(const std::string& path) {
    std::vector<std::string> keys;
    // A file that cannot be opened gives an empty list, not an error. The callers therefore look
    // for a known key first, since a loop over no keys would pass.
    std::ifstream in(path);
    bool inKey = false;
    std::string key;
    // Closes the key being read, if there is one. It runs at a new msgid, at a line that cannot
    // continue the key, and once after the loop, without which a key on the file's last line would
    // be lost.
    const auto finish = [&] {
        if (inKey && !key.empty()) keys.push_back(key);
        inKey = false;
        key.clear();
    };
    for (std::string line; std::getline(in, line);) {
        std::string_view quoted;
        // The space and quote in the prefix keep msgid_plural out. Such a line falls to the last
        // branch and ends the key, so an entry with plural forms is listed once, by its singular.
        if (line.starts_with("msgid \"")) {
            finish();
            inKey = true;
            // Dropping the six characters of "msgid " leaves the text starting at its opening
            // quote, the same shape as a continuation line, so one loop can read both.
            quoted = std::string_view(line).substr(6);
        } else if (inKey && line.starts_with('"')) {
            quoted = line;
        } else {
            finish();
            continue;
        }
        // Starts after the opening quote and stops before the closing one. An empty msgid is just
        // the two quotes and adds nothing, but its continuation lines would still be joined.
        for (size_t i = 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] != '\\') {
                key += quoted[i];
                continue;
            }
            // Steps over the backslash to the character it escapes. Only n and t change meaning; a
            // quote or a backslash stands for itself.
            const char escaped = quoted[++i];
            key += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
    }
    finish();
    return keys;
}

/// The kinds of the arguments `text` reads ("@", "d", "lld"), by argument position, whether it
/// numbers them ("%2$@") or takes them in order. Any other "%" sequence shows as "?" plus the text
/// after the "%", so a stray or malformed placeholder never matches a real one.
std::vector<std::string> placeholderKinds(std::string_view text) {
    // Both "%d of %@" and "%2$@ : %1$d" give {"d", "@"}, so a translation may reorder its
    // arguments and still compare equal to its key.
    std::vector<std::string> kinds;
    size_t next = 0;
    for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        std::string_view rest = text.substr(i + 1);
        // "%%" prints a percent sign and reads no argument, so both characters are skipped before
        // a position is taken: "confidence %d%%" gives just {"d"}.
        if (rest.starts_with('%')) {
            i += 2;
            continue;
        }
        size_t index = next++;
        const size_t digits = rest.find_first_not_of("0123456789");
        // Digits count as a position only when a "$" follows. In "%2$@" the 2 becomes index 1 and
        // "2$" is removed, leaving "@". In "%5d" the digit stays, so the kind ends up as "?5d".
        if (digits != std::string_view::npos && digits > 0 && rest[digits] == '$') {
            index = std::stoul(std::string(rest.substr(0, digits))) - 1;
            rest.remove_prefix(digits + 1);
        }
        std::string kind = "?" + std::string(rest.substr(0, 3));
        for (std::string_view known : {"lld", "@", "d"}) {
            if (rest.starts_with(known)) {
                kind = known;
                break;
            }
        }
        // Positions the text skips stay as empty strings, which differ from a real kind.
        if (kinds.size() <= index) kinds.resize(index + 1);
        // Appending, not assigning, makes a position read twice show as "@@", so it does not match
        // a key that reads it once.
        kinds[index] += kind;
        i += 1;
    }
    return kinds;
}

/// The build's compiled catalog of `language`.
std::optional<MessageCatalog> builtCatalog(const char* language) {
    // The result is empty when there is no usable catalog, so callers assert on it before they
    // dereference it.
    return MessageCatalog::read(std::string(PELX_LOCALE_DIR) + "/" + language + "/LC_MESSAGES/pelxclean.mo");
}

/// Restores both settings after each test.
class LocalizerTest : public ::testing::Test {
private:
    test::SavedLocalizer saved_;
};

TEST_F(LocalizerTest, AKeyWithoutEntryIsItsOwnTextAndArgumentsStillFillIt) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    Localizer::setLocale("en_US");
    // With no arguments the text comes back untouched, so a bare "%" or an unfilled placeholder
    // does no harm.
    EXPECT_EQ(L("100% sure %@ %d"), "100% sure %@ %d");
    EXPECT_EQ(L("%@ to %@", "1 MB", "2 MB"), "1 MB to 2 MB");
    EXPECT_EQ(title(FileCategory::diskImage), "Disk images");
}

TEST_F(LocalizerTest, CanadianFrenchTableTranslatesAndFormats) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    // The locale is given as the environment would write it; the codeset after the dot must not
    // hide the fr_CA catalog.
    Localizer::setLocale("fr_CA.UTF-8");
    EXPECT_EQ(L("%@ to %@", "1 Mo", "2 Mo"), "1 Mo à 2 Mo");
    EXPECT_EQ(title(FileCategory::diskImage), "Images disque");
    EXPECT_EQ(L("No such key %d", 3), "No such key 3");
}

// Counts read in the language's grouping wherever a text shows one, as the rest of the
// program writes them; small numbers and percentages stay as they are.
TEST_F(LocalizerTest, CountsInTextsTakeTheLanguagesDigitGrouping) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    // The texts are lambdas because L formats at the moment it is called. Plain strings would be
    // built along with the table, before the loop has set the row's locale.
    const struct {
        const char* locale;
        std::function<std::string()> text;
        std::string expected;
    } cases[] = {
        {"en_US", [] { return L("%d moved to trash", 19998); }, "19,998 moved to trash"},
        {"fr_CA", [] { return L("%d moved to trash", 19998); }, "19" NBSP "998 mis à la Corbeille"},
        {"en_US", [] { return L("%d items", int64_t{5975}); }, "5,975 items"},
        {"fr_CA", [] { return L("%d items", int64_t{5975}); }, "5" NBSP "975 éléments"},
        {"en_US",
         [] {
             return L("Lines of the record of an earlier session (%@) that could not be read: %lld. Every "
                      "other line was stored.",
                      "~/j", int64_t{268435456});
         },
         "Lines of the record of an earlier session (~/j) that could not be read: 268,435,456. Every other "
         "line was stored."},
        {"fr_CA",
         [] {
             return L("Lines of the record of an earlier session (%@) that could not be read: %lld. Every "
                      "other line was stored.",
                      "~/j", int64_t{268435456});
         },
         "Lignes illisibles dans le relevé d’une session précédente (~/j) : 268" NBSP "435" NBSP
         "456. Toutes les autres lignes ont été enregistrées."},
        {"en_US", [] { return Ln("%d of %d items", 12000, 1500, 12000); }, "1,500 of 12,000 items"},
        {"fr_CA", [] { return L("confidence %d%%", 87); }, "confiance 87 %"},
        {"en_US", [] { return L("%d moved to trash", -1234); }, "-1,234 moved to trash"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale(c.locale);
        EXPECT_EQ(c.text(), c.expected) << c.locale;
    }
}

TEST_F(LocalizerTest, FallsBackFromRegionToLanguageToLinuxEnglishToKey) {
    test::TempDir bundle;
    // The catalogs overlap on purpose. For fr_CA, "Settings" is found in fr_CA itself, "Trash"
    // only in fr, "Finder" only in en, and "Nothing" nowhere, so it comes back as the key.
    bundle.writeFile("fr_CA/LC_MESSAGES/pelxclean.mo", test::moFile({{"Settings", "Réglages CA"}}));
    bundle.writeFile("fr/LC_MESSAGES/pelxclean.mo",
                     test::moFile({{"Settings", "Réglages"}, {"Trash", "Corbeille"}}));
    bundle.writeFile("en/LC_MESSAGES/pelxclean.mo", test::moFile({{"Finder", "Files"}}));
    // A file that is not a catalog has to count as absent: de_DE then takes "Finder" from en.
    bundle.writeFile("de/LC_MESSAGES/pelxclean.mo", "not a catalog");
    Localizer::setBundle(bundle.path());

    const struct {
        const char* locale;
        const char* key;
        const char* expected;
    } cases[] = {
        {"fr_CA", "Settings", "Réglages CA"}, {"fr_CA", "Trash", "Corbeille"},
        {"fr_CA", "Finder", "Files"},         {"fr_CA", "Nothing", "Nothing"},
        {"fr_FR", "Settings", "Réglages"},    {"en_GB", "Finder", "Files"},
        {"en_GB", "Trash", "Trash"},          {"de_DE", "Finder", "Files"},
        {"ja_JP", "Settings", "Settings"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale(c.locale);
        EXPECT_EQ(L(c.key), c.expected) << c.locale << " " << c.key;
    }

    // The lookups above have already loaded the fr_CA catalogs. If they outlived the change of
    // bundle, this one would still read "Réglages CA".
    test::TempDir empty;
    Localizer::setBundle(empty.path());
    Localizer::setLocale("fr_CA");
    EXPECT_EQ(L("Settings"), "Settings") << "a new bundle replaces the cached catalogs";
}

TEST_F(LocalizerTest, CountsChooseThePluralFormOfTheCatalogThatHasTheText) {
    // A catalog stores a plural entry under the singular and plural keys joined by a NUL, and its
    // forms are joined the same way. Here both keys are the same text.
    const auto plural = [](const std::string& key, const std::string& forms) {
        return std::pair(key + '\0' + key, forms);
    };
    test::TempDir bundle;
    // The s suffix on the forms is needed: as a plain C string, the text would end at the NUL and
    // lose its second form.
    bundle.writeFile("fr_CA/LC_MESSAGES/pelxclean.mo",
                     test::moFile({{"", "Plural-Forms: nplurals=2; plural=(n > 1);\n"},
                                   plural("%@ items", "%@ élément\0%@ éléments"s),
                                   plural("%d of %d items", "%d sur %d élément\0%d sur %d éléments"s)}));
    // The English rule differs from the French one at 0: n != 1 makes it plural, n > 1 makes it
    // singular. "%d files" is left out of the French catalog so that a French lookup has to fall
    // back.
    bundle.writeFile("en/LC_MESSAGES/pelxclean.mo",
                     test::moFile({{"", "Plural-Forms: nplurals=2; plural=(n != 1);\n"},
                                   plural("%@ items", "%@ item\0%@ items"s),
                                   plural("%d of %d items", "%d of %d item\0%d of %d items"s),
                                   plural("%d files", "%d file\0%d files"s)}));
    Localizer::setBundle(bundle.path());

    // Ln's number after the key only chooses the form; the arguments after it fill the text. So
    // Ln("%d of %d items", 1, 0, 1) reads "0 of 1 item", while L would have counted by the 0. A
    // count of -1 takes the singular, so the sign plays no part. In fr_CA, "%d files" with 0 gives
    // "0 files": the French rule would have picked the first form, "0 file".
    const struct {
        const char* locale;
        std::function<std::string()> text;
        const char* expected;
    } cases[] = {
        {"en_US", [] { return Ln("%@ items", 1, "1"); }, "1 item"},
        {"en_US", [] { return Ln("%@ items", 0, "0"); }, "0 items"},
        {"en_US", [] { return Ln("%@ items", -1, "-1"); }, "-1 item"},
        {"en_US", [] { return L("%d files", 1); }, "1 file"}, // L takes its first integer as the count
        {"en_US", [] { return Ln("%d of %d items", 1, 0, 1); }, "0 of 1 item"}, // the count given chooses
        {"en_US", [] { return L("%d of %d items", 2, 1); }, "2 of 1 items"},
        {"fr_CA", [] { return Ln("%@ items", 0, "0"); }, "0 élément"},
        {"fr_CA", [] { return Ln("%@ items", 1, "1"); }, "1 élément"},
        {"fr_CA", [] { return Ln("%@ items", 2, "2"); }, "2 éléments"},
        {"fr_CA", [] { return L("%d files", 1); }, "1 file"}, // only English has it: English's rule
        {"fr_CA", [] { return L("%d files", 0); }, "0 files"},
    };
    for (const auto& c : cases) {
        Localizer::setLocale(c.locale);
        EXPECT_EQ(c.text(), c.expected) << c.locale;
    }
}

// A count written out as text hides the number from the plural rule, which then always takes
// the first form ("42 élément"): with the switch the test programs turn on, such a lookup stops
// the program; without it (a program a user runs) it gives that first form and goes on.
TEST_F(LocalizerTest, ATextWithPluralFormsLookedUpWithoutItsCountFailsLoudly) {
    test::TempDir bundle;
    bundle.writeFile("fr_CA/LC_MESSAGES/pelxclean.mo",
                     test::moFile({{"", "Plural-Forms: nplurals=2; plural=(n > 1);\n"},
                                   {"%@ items\0%@ items"s, "%@ élément\0%@ éléments"s}}));
    bundle.writeFile("en/LC_MESSAGES/pelxclean.mo", test::moFile({{"%@ of %@", "%@ of %@"}}));
    Localizer::setBundle(bundle.path());
    Localizer::setLocale("fr_CA");
    // The last three lookups run in both modes, as the switch must not affect a text that got its
    // count or has no plural forms.
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops ? "stopping" : "going on");
        Localizer::setStopsOnUncountedPlurals(stops);
        if (stops) {
            // EXPECT_DEATH runs the lookup in a child process, so the test goes on after the stop.
            // The pattern also wants the key in the message, which tells a developer which text to
            // correct.
            EXPECT_DEATH((void)L("%@ items", "42"), "plural forms needs its count.*%@ items");
            EXPECT_DEATH((void)L("%@ items"), "plural forms");
        } else {
            EXPECT_EQ(L("%@ items", "42"), "42 élément");
            EXPECT_EQ(L("%@ items"), "%@ élément");
        }
        // The one integer does two jobs here: it chooses the form and fills the "%@".
        EXPECT_EQ(L("%@ items", 42), "42 éléments") << "the count given as an integer";
        EXPECT_EQ(Ln("%@ items", 42, "42"), "42 éléments");
        EXPECT_EQ(L("%@ of %@", "1", "2"), "1 of 2") << "a text without plural forms needs no count";
    }
}

// The core test programs turn the switch on, so a count missing anywhere in the core stops them.
TEST(LocalizerSwitchTest, TheTestProgramStopsOnAPluralTextWithoutItsCount) {
    // Read without the fixture and without setting it first, so this sees the value the test
    // program started with.
    EXPECT_TRUE(Localizer::stopsOnUncountedPlurals());
}

TEST(LocalizerCatalogTest, EveryKeyTheCodeUsesHasACanadianFrenchEntryWithItsPlaceholders) {
    const std::vector<std::string> keys = templateKeys(PELX_TEXT_TEMPLATE);
    // One key written inside L(...), one that reaches L from a table.
    for (const char* known : {"%@ to %@", "Installer package in Downloads, added %d days ago."})
        ASSERT_NE(std::ranges::find(keys, known), keys.end()) << "extraction misses " << known;

    const std::optional<MessageCatalog> catalog = builtCatalog("fr_CA");
    const std::optional<MessageCatalog> english = builtCatalog("en");
    ASSERT_TRUE(catalog);
    ASSERT_TRUE(english);
    // Counts that reach every form of the rules both catalogs use (0 is singular in French).
    const int64_t counts[] = {0, 1, 2, 21};
    for (const std::string& key : keys) {
        // Called without a count, find only answers whether the entry exists. The loop below
        // dereferences its result, so a missing key is reported and skipped, and the other keys
        // are still checked.
        if (!catalog->find(key)) {
            ADD_FAILURE() << "no fr_CA entry for: " << key;
            continue;
        }
        for (const int64_t count : counts) {
            const std::string& text = *catalog->find(key, count);
            // Each plural form is compared on its own, because a placeholder may be wrong in one
            // form and right in the other.
            EXPECT_EQ(placeholderKinds(text), placeholderKinds(key)) << key << "\n -> " << text;
            // Keys naming the other platform are translated from their Linux wording.
            for (const char* name : {"macOS", "Finder"})
                EXPECT_EQ(text.find(name), std::string::npos) << text;
            // No entry is fine in English: the key is itself English text and is shown as it
            // stands.
            if (const std::string* wording = english->find(key, count))
                EXPECT_EQ(placeholderKinds(*wording), placeholderKinds(key)) << key << "\n -> " << *wording;
        }
    }
}

// What a user reads, in English (the Linux wording of en.po, else the key) and in Canadian
// French, and the literal texts shown as written (report titles and scopes), never sends them to
// the products, folders or settings of another desktop system.
TEST(LocalizerCatalogTest, NoTextNamesAnotherSystemsProductsOrFolders) {
    const std::vector<std::string> keys = templateKeys(PELX_TEXT_TEMPLATE);
    const std::vector<std::string> shown = templateKeys(PELX_SHOWN_TEXTS);
    ASSERT_NE(std::ranges::find(shown, "~"), shown.end()) << "extraction misses the developer report's scope";
    const std::optional<MessageCatalog> french = builtCatalog("fr_CA");
    const std::optional<MessageCatalog> english = builtCatalog("en");
    ASSERT_TRUE(french);
    ASSERT_TRUE(english);

    // These are regular expressions matched byte by byte, so an accented letter or curly
    // apostrophe works in plain sequence but not inside square brackets, where its bytes would
    // count as separate characters. The \b marks keep a short word from matching inside a longer
    // one, such as Mac in Machine.
    const char* const words[] = {
        R"(\bmacOS\b)",
        R"(\bMac\b)",
        R"(\bApple\b)",
        R"(\bFinder\b)",
        "Spotlight",
        "Time Machine",
        "iCloud",
        R"([Pp]hotos?[ -][Ll]ibrar)",
        "photothèque",
        "Launchpad",
        R"(\bDock\b)",
        R"(\bkext)",
        R"(\bplist\b)",
        "Developer ID",
        "Gatekeeper",
        R"([Nn]otari[sz])",
        R"([Kk]eychain)",
        "trousseau",
        R"(\bLibrary\b)",
        "Application Support",
        R"(\bbundles?\b)",
        "paquets? d’applications?",
        R"(\.app\b)",
        "APFS",
        "App Store",
        "Full Disk Access",
        "[Aa]ccès complet au disque",
        "System Settings",
        "System Preferences",
        "[Rr]églages système",
        "[Pp]références Système",
        "VoiceOver",
        "⌘",
        "Mission Control",
    };
    // Application bundles (.app folders) are still read in the user's application folders, so
    // the texts about them keep the word.
    const struct {
        std::string_view key;
        const char* word;
        const char* why;
    } allowed[] = {
        {"Application bundle of %@ (%@).", R"(\bbundles?\b)", "the reason given for an .app bundle"},
        {"Inside an application bundle.", R"(\bbundles?\b)", "the refusal of a file inside an .app bundle"},
        {"Inside an application bundle.", "paquets? d’applications?", "the same refusal, in French"},
        {"Also list files inside applications", R"(\bbundles?\b)", "the option also opens .app bundles"},
        {"Also list files inside applications", "paquets? d’applications?", "the same option, in French"},
        {"Open applications and other packages", R"(\bbundles?\b)", "the map opens .app bundles too"},
        {"Open applications and other packages", "paquets? d’applications?", "the same option, in French"},
        {"Pelx Clean lists the applications of", R"(\bbundles?\b)",
         "the sources listed include .app bundles"},
        {"Pelx Clean lists the applications of", "paquets? d’applications?", "the same sources, in French"},
    };
    // Compiled once, in the order of words, so that one index serves both: the pattern to search
    // with and the text to compare with an allowance.
    std::vector<std::regex> patterns;
    for (const char* word : words) patterns.emplace_back(word);
    // Records which allowances were needed. One that excuses nothing fails at the end, so the list
    // cannot keep entries for texts that have since changed.
    std::vector<bool> used(std::size(allowed), false);
    const auto check = [&](const std::string& key, const std::string& text) {
        for (size_t w = 0; w < std::size(words); ++w) {
            // As a string_view, the word is compared with the allowance by content. Two char
            // pointers would be compared by address.
            const std::string_view word = words[w];
            if (!std::regex_search(text, patterns[w])) continue;
            bool excused = false;
            // The loop has no break, so overlapping allowances are all marked as used.
            for (size_t i = 0; i < std::size(allowed); ++i) {
                if (key.starts_with(allowed[i].key) && allowed[i].word == word) {
                    used[i] = excused = true;
                }
            }
            EXPECT_TRUE(excused) << "\"" << word << "\" in: " << text << "\n  (key: " << key << ")";
        }
    };
    for (const std::string& key : keys) {
        // Without plural forms in either language, a count of 2 would only repeat the texts
        // checked for 1.
        const bool counted = english->hasPluralForms(key) || french->hasPluralForms(key);
        for (const int64_t count : {1, 2}) {
            if (count == 2 && !counted) continue;
            // Where a catalog has no entry the user sees the key, so the key is what gets checked
            // in its place.
            const std::string* wording = english->find(key, count);
            const std::string* translation = french->find(key, count);
            for (const std::string& text : {wording ? *wording : key, translation ? *translation : key})
                check(key, text);
        }
    }
    // These texts are shown as written and have no translation, so each one serves as its own key.
    for (const std::string& text : shown) check(text, text);
    for (size_t i = 0; i < std::size(allowed); ++i)
        EXPECT_TRUE(used[i]) << "no text needs the allowance for " << allowed[i].key << " (" << allowed[i].why
                             << ") any more";
}

TEST(LocalizerNameTest, NormalisesPosixValuesAndRefusesPathCharacters) {
    // The result names a directory under the bundle, such as fr_CA/LC_MESSAGES, so a value with
    // path characters gives en_US and is not trimmed into shape. Codeset and modifier are cut off:
    // "en_US.UTF-8@x" gives "en_US". A hyphen becomes an underscore, and "_" has no language to
    // use.
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"fr_CA.UTF-8", "fr_CA"},
        {"fr-CA", "fr_CA"},
        {"de_DE@euro", "de_DE"},
        {"en_US.UTF-8@x", "en_US"},
        {"fr", "fr"},
        {"C", "en_US"},
        {"POSIX", "en_US"},
        {"C.UTF-8", "en_US"},
        {"", "en_US"},
        {"../x", "en_US"},
        {"fr_CA/../..", "en_US"},
        {"_", "en_US"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localizer::localeName(c.value), c.expected) << c.value;
}

TEST(LocalizerNameTest, EnvironmentIsReadInPosixPrecedence) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The values are copied because setenv may invalidate what getenv returned. An empty optional
    // records that a variable was unset, which differs from being set to nothing.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    }
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"pt_BR.UTF-8", "fr_CA", "de_DE", "pt_BR"},
        {"", "fr_CA.UTF-8", "de_DE", "fr_CA"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, nullptr, nullptr, "en_US"},
    };
    // A null pointer unsets the variable and "" sets it to nothing. The second row shows that an
    // empty LC_ALL is passed over like an unset one, so LC_MESSAGES decides.
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        EXPECT_EQ(Localizer::environmentLocale(), c.expected);
    }
    // Reached even after a mismatch, since EXPECT_EQ does not leave the function. Later tests in
    // this process then find the environment as it was.
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(LocalizerTest, LookupsRaceSafelyWithSettingChanges) {
    // Set before the readers start, so only the locale changes under them and just two results are
    // right: the English and the French text.
    Localizer::setBundle(PELX_LOCALE_DIR);
    std::atomic<bool> stop{false};
    // Atomic because the four readers may add to it at the same time.
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::string text = L("%@ to %@", "a", "b");
                if (text != "a to b" && text != "a à b") ++unexpected;
            }
        });
    }
    for (int i = 0; i < 200; ++i) Localizer::setLocale(i % 2 ? "fr_CA" : "en_US");
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(unexpected, 0);
}

} // namespace
} // namespace pelx
