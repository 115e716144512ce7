#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CleanupPlanner/SandboxCache.h"

namespace pelx {
namespace {

TEST(SandboxCacheTest, ApplicationOfKnowsOnlyTheSandboxCacheFolders) {
    struct Case {
        const char* path;
        std::optional<std::string> application;
    };
    const Case cases[] = {
        {"/home/ann/.var/app/org.gimp.GIMP/cache", "org.gimp.GIMP"},
        {"/home/ann/.var/app/org.gimp.GIMP/cache/", "org.gimp.GIMP"},
        {"/home/ann/snap/chromium/common/.cache", "chromium"},
        // Inside the folder, beside it, or another sandbox folder: not a sandbox's cache folder.
        {"/home/ann/.var/app/org.gimp.GIMP/cache/gegl-0.4", std::nullopt},
        {"/home/ann/.var/app/org.gimp.GIMP/data", std::nullopt},
        {"/home/ann/.var/app/cache", std::nullopt},
        {"/home/ann/snap/chromium/common/cache", std::nullopt},
        {"/home/ann/snap/chromium/2345/.cache", std::nullopt},
        {"/home/ann/.cache", std::nullopt},
        {"/home/ann/.cache/cache", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SandboxCache::applicationOf(c.path), c.application);
    }
}

TEST(SandboxCacheTest, ReadableNameReadsAsAnApplicationNotAnIdentifier) {
    struct Case {
        const char* application;
        const char* name;
    };
    const Case cases[] = {
        {"org.gimp.GIMP", "GIMP"},
        {"org.mozilla.firefox", "Firefox"},
        {"com.spotify.Client", "Spotify"},    // the last part is generic: the vendor's part
        {"org.telegram.desktop", "Telegram"}, // ...in any case
        {"com.github.tchx84.Flatseal", "Flatseal"},
        {"org.example.my_tool", "My tool"},
        {"chromium", "Chromium"}, // a Snap name
        {"gnome-calculator", "Gnome-calculator"},
        {"iTerm", "iTerm"}, // a name with capitals is kept as written
        {"app", "App"},     // nothing before a generic part: it stays
        {"..", ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        EXPECT_EQ(SandboxCache::readableName(c.application), c.name);
    }
}

} // namespace
} // namespace pelx
