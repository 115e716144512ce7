#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "StorageAccounting/FileCategory.h"
#include "StorageAccounting/Localizer.h"
#include "Support/MoFile.h"
#include "Support/SavedLocalizer.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

/// Restores both settings after each test.
class LocalizerTest : public ::testing::Test {
private:
    test::SavedLocalizer saved_;
};

TEST_F(LocalizerTest, AKeyWithoutEntryIsItsOwnTextAndArgumentsStillFillIt) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    Localizer::setLocale("en_US");
    EXPECT_EQ(L("100% sure %@ %d"), "100% sure %@ %d");
    EXPECT_EQ(L("%@ to %@", "1 MB", "2 MB"), "1 MB to 2 MB");
    EXPECT_EQ(title(FileCategory::diskImage), "Disk images");
}

TEST_F(LocalizerTest, CanadianFrenchTableTranslatesAndFormats) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    Localizer::setLocale("fr_CA.UTF-8");
    EXPECT_EQ(L("%@ to %@", "1 Mo", "2 Mo"), "1 Mo à 2 Mo");
    EXPECT_EQ(title(FileCategory::diskImage), "Images disque");
    EXPECT_EQ(L("No such key %d", 3), "No such key 3");
}

TEST_F(LocalizerTest, FallsBackFromRegionToLanguageToLinuxEnglishToKey) {
    test::TempDir bundle;
    bundle.writeFile("fr_CA/LC_MESSAGES/pelxclean.mo", test::moFile({{"Settings", "Réglages CA"}}));
    bundle.writeFile("fr/LC_MESSAGES/pelxclean.mo",
                     test::moFile({{"Settings", "Réglages"}, {"Trash", "Corbeille"}}));
    bundle.writeFile("en/LC_MESSAGES/pelxclean.mo", test::moFile({{"Finder", "Files"}}));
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

    test::TempDir empty;
    Localizer::setBundle(empty.path());
    Localizer::setLocale("fr_CA");
    EXPECT_EQ(L("Settings"), "Settings") << "a new bundle replaces the cached catalogs";
}

TEST(LocalizerNameTest, NormalisesPosixValuesAndRefusesPathCharacters) {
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
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        EXPECT_EQ(Localizer::environmentLocale(), c.expected);
    }
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(LocalizerTest, LookupsRaceSafelyWithSettingChanges) {
    Localizer::setBundle(PELX_LOCALE_DIR);
    std::atomic<bool> stop{false};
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
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(unexpected, 0);
}

} // namespace
} // namespace pelx
