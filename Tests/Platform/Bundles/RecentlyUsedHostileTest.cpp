/*
 * Feeds RecentlyUsed::parse damaged or extreme XBEL text and checks which paths and dates come
 * out. Tabled values are wrapped in one minimal bookmark element each, while the last test damages
 * a well-formed sample at random. Unusable text is expected to yield fewer entries rather than an
 * error, so the checks look at the size and keys of the returned map.
 */
#include <gtest/gtest.h>

#include <random>

#include "Platform/Bundles/RecentlyUsed.h"

namespace pelx {
namespace {

const std::string sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
  <bookmark href="file:///home/u/a%20b.txt" added="2024-01-01T00:00:00Z" modified="2024-01-02T00:00:00.5Z">
    <info><metadata owner="http://freedesktop.org"><bookmark:applications>
      <bookmark:application name="Ed" exec="&apos;ed %u&apos;" modified="2024-01-03T00:00:00+02:00" count="2"/>
    </bookmark:applications></metadata></info>
  </bookmark>
  <bookmark href="file://localhost/home/u/&#x41;&amp;%C3%A9" visited="2024-01-05T00:00:00Z"/>
</xbel>
)";

// Text built from many copies of `unit`, about `bytes` long.
std::string repeated(std::string_view unit, size_t bytes) {
    std::string out;
    // The loop stops at the first length of at least `bytes`, so the result overshoots by less
    // than one unit and never outgrows this reservation.
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

TEST(RecentlyUsedHostileTest, UnclosedTagsAreReadInLinearTime) {
    // Each case used to rescan the rest of the text once per tag: hours for a few megabytes.
    const std::string cases[] = {
        "<bookmark href=\"file:///a\" modified=\"2024-01-01T00:00:00Z\">" +
            repeated("<bookmark:application x ", 4 << 20),
        repeated("<bookmark href=\"file:///a\" modified=\"2024-01-01T00:00:00Z\">", 4 << 20),
        repeated("<bookmark a b c ", 4 << 20),
    };
    for (const std::string& text : cases) {
        const auto entries = RecentlyUsed::parse(text);
        // The bookmarks with an href all name /a, and the result holds one entry per path, so even
        // thousands of tags give at most one. No clock is read here: a quadratic parser would show
        // as a run that hardly ends.
        EXPECT_LE(entries.size(), 1u);
    }
}

TEST(RecentlyUsedHostileTest, CharacterReferencesAreDigitsNamingAScalarValue) {
    // A reference that is refused stays in the path as literal text. 57343 is 0xDFFF, the last
    // surrogate, and 4294967361 is 2^32 + 65, which would turn into "A" if the value wrapped at 32
    // bits. A zero byte from %00 drops the whole entry instead.
    struct Case {
        const char* href;
        const char* path; // nullptr: not a local file
    } const cases[] = {
        {"file:///a&#65;", "/aA"},
        {"file:///a&#x41;&#X42;", "/aAB"},
        {"file:///a&# 38;", "/a&# 38;"},
        {"file:///a&#+38;", "/a&#+38;"},
        {"file:///a&#-1;", "/a&#-1;"},
        {"file:///a&#x 41;", "/a&#x 41;"},
        {"file:///a&#x-41;", "/a&#x-41;"},
        {"file:///a&#xe9;", "/a\xc3\xa9"},
        {"file:///a&#x1F600;", "/a\xf0\x9f\x98\x80"},
        {"file:///a&unknown;&amp", "/a&unknown;&amp"},
        {"file:///a%2", "/a%2"},
        {"file:///a%2f%2F", "/a//"},
        {"file:///a%00", nullptr},
        {"file:///a&#0;", "/a&#0;"},
        {"file:///a&#xD800;", "/a&#xD800;"},
        {"file:///a&#57343;", "/a&#57343;"},
        {"file:///a&#x110000;", "/a&#x110000;"},
        {"file:///a&#4294967361;", "/a&#4294967361;"},
    };
    for (const Case& c : cases) {
        const std::string xbel =
            std::string("<bookmark href=\"") + c.href + "\" modified=\"2024-01-01T00:00:00Z\"/>";
        const auto entries = RecentlyUsed::parse(xbel);
        if (!c.path) {
            EXPECT_TRUE(entries.empty()) << c.href;
            continue;
        }
        // Must be fatal, since the next line dereferences begin().
        ASSERT_EQ(entries.size(), 1u) << c.href;
        EXPECT_EQ(entries.begin()->first, c.path) << c.href;
    }
}

TEST(RecentlyUsedHostileTest, DatesADateCannotHoldAreLeftOut) {
    // The years kept and dropped fit a signed 64-bit count of nanoseconds, which reaches from
    // about 1677 to 2262. An offset of -99:99 moves the date by only some four days, and a 30
    // February is still accepted.
    const std::pair<const char*, bool> cases[] = {
        {"9999-12-31T23:59:59Z", false}, {"0000-01-01T00:00:00Z", false},
        {"2300-01-01T00:00:00Z", false}, {"2200-01-01T00:00:00-99:99", true},
        {"1700-01-01T00:00:00Z", true},  {"1969-12-31T23:59:59Z", true},
        {"2024-02-30T00:00:00Z", true},  {"2024-01-01T00:00:00.99999999999999999999Z", true},
    };
    for (const auto& [date, kept] : cases) {
        const std::string xbel = std::string("<bookmark href=\"file:///a\" modified=\"") + date + "\"/>";
        EXPECT_EQ(RecentlyUsed::parse(xbel).size(), kept ? 1u : 0u) << date;
    }
}

TEST(RecentlyUsedHostileTest, RandomCorruptionNeverFails) {
    // The fixed seed repeats the same edits on each run, so a failing round can be reproduced.
    std::mt19937 random(20261216);
    const char specials[] = "<>/=\"'&;#%: \n";
    for (int round = 0; round < 4000; ++round) {
        std::string text = sample;
        const int edits = 1 + static_cast<int>(random() % 8);
        // An erase can empty the text, and the modulo below would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text[at] = static_cast<char>(random());
                break;
            case 1:
                text[at] = specials[random() % (sizeof specials - 1)];
                break;
            case 2:
                text.erase(at, 1 + random() % 16);
                break;
            default:
                // substr makes a copy first, so inserting the text into itself is well defined; up
                // to 63 bytes get duplicated.
                text.insert(at, text.substr(random() % text.size(), random() % 64));
                break;
            }
        }
        for (const auto& [path, date] : RecentlyUsed::parse(text)) {
            // Whatever survives the damage must still be an absolute path without a zero byte,
            // even though the edits can insert raw zero bytes.
            EXPECT_TRUE(path.starts_with('/'));
            EXPECT_EQ(path.find('\0'), std::string::npos);
        }
    }
}

} // namespace
} // namespace pelx
