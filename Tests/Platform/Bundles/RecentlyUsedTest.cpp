/*
 * Checks what RecentlyUsed makes of a recently-used list: parse turns XBEL text into a map from
 * local path to latest date, and lastUse looks up one path in a list on disk. Ordinary text is
 * compared with a complete expected map, broken text with a few chosen results, and an unreadable
 * list must give no date.
 */
#include <gtest/gtest.h>

#include "Platform/Bundles/RecentlyUsed.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Counts from the Unix epoch in UTC: 1704067200 is 2024-01-01T00:00:00Z, and each further day adds
// 86400.
Date at(int64_t seconds, int64_t micros = 0) {
    return Date(std::chrono::seconds(seconds)) + std::chrono::microseconds(micros);
}

TEST(RecentlyUsedTest, LatestDateOfEachLocalFile) {
    const std::string xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
  <bookmark href="file:///home/u/a%20b.txt" added="2024-01-01T00:00:00Z" modified="2024-01-02T00:00:00.5Z" visited="2024-01-01T12:00:00Z">
    <info><metadata owner="http://freedesktop.org">
      <bookmark:applications>
        <bookmark:application name="Editor" exec="&apos;editor %u&apos;" modified="2024-01-03T00:00:00Z" count="2"/>
      </bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="file:///home/u/%C3%A9t%C3%A9%FF" modified="2024-01-02T01:00:00+01:00"/>
  <bookmark href='file://localhost/home/u/amp&amp;.txt' modified='2024-01-05T00:00:00Z'/>
  <bookmark href="https://example.com/x" modified="2024-01-05T00:00:00Z"/>
  <bookmark href="file://otherhost/home/u/remote" modified="2024-01-05T00:00:00Z"/>
  <bookmark href="file:///home/u/undated" modified="yesterday"/>
  <bookmark href="file:///home/u/a%20b.txt" modified="2023-01-01T00:00:00Z"/>
</xbel>
)";
    const auto entries = RecentlyUsed::parse(xbel);
    // a%20b.txt is listed twice, and its older 2023 bookmark must not replace 3 January.
    // 01:00+01:00 becomes midnight UTC on 2 January. The web address, the other host and the
    // bookmark dated "yesterday" must be absent, as the whole map is compared.
    const std::map<std::string, Date> expected{
        {"/home/u/a b.txt", at(1704240000)},               // the application's registration is latest
        {"/home/u/\xc3\xa9t\xc3\xa9\xff", at(1704153600)}, // offset applied; bytes kept exactly
        {"/home/u/amp&.txt", at(1704412800)},
    };
    EXPECT_EQ(entries, expected);
}

TEST(RecentlyUsedTest, MalformedTextNeverFails) {
    // The checks below pick inputs by index, so new cases belong at the end.
    const char* inputs[] = {
        "",
        "<bookmark",
        "<bookmark href=\"file:///a\" modified=\"2024-01-01T00:00:00Z\"",
        "<bookmark href=\"file:///a modified=2024",
        "<bookmark href=\"file:///a%\" modified=\"2024-01-01T00:00:00Z\"/><bookmark href=\"file:///b%0\"/>",
        "<bookmark href=\"file:///a%00b\" modified=\"2024-01-01T00:00:00Z\"/>",
        "<bookmark href=\"file:///a\" modified=\"2024-13-01T00:00:00Z\"/>",
        "<bookmark href=\"file:///a&#0;&#x110000;&#xZZ;\" modified=\"2024-01-01T00:00:00.123456789Z\"/>",
        "<bookmark href=\"file:///a\" modified=\"2024-01-01T00:00:00+1\"/>",
        "<bookmark href=\"file:///a\"><bookmark:application modified=\"2024-01-01T00:00:00Z\"",
    };
    // The results are dropped; this pass fails only if parse throws or crashes.
    for (const char* input : inputs) (void)RecentlyUsed::parse(input);
    // An incomplete percent escape is kept as it stands.
    EXPECT_EQ(RecentlyUsed::parse(inputs[4]).count("/a%"), 1u);
    EXPECT_TRUE(RecentlyUsed::parse(inputs[5]).empty());
    EXPECT_TRUE(RecentlyUsed::parse(inputs[6]).empty());
    // The text ends inside the application tag, yet its date still counts for the enclosing
    // bookmark. If the entry were missing, at() would throw and fail the test.
    EXPECT_EQ(RecentlyUsed::parse(inputs[9]).at("/a"), at(1704067200));
}

TEST(RecentlyUsedTest, MissingListGivesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(RecentlyUsed::lastUse("/a", dir / "none.xbel"));
    // Here the list's path is a folder, which must count as no list rather than raise an error.
    EXPECT_FALSE(RecentlyUsed::lastUse("/a", dir.path()));
}

} // namespace
} // namespace pelx
