/*
 * Feeds small XML documents to MetaInfo::parse and checks the two optional fields it returns, name
 * and version. A field that can't be read has to come back without a value while the other one may
 * still be filled in. Each test builds its own input, and the larger tests walk a table that pairs
 * a document with the expected fields.
 */
#include <gtest/gtest.h>

#include "Platform/Applications/MetaInfo.h"

namespace pelx {
namespace {

// Decoy name elements sit in a comment, in the developer element and in CDATA, and a translated
// name comes before the plain one. The expected name is trimmed and has its ampersand decoded; the
// version belongs to the release listed first.
TEST(MetaInfoTest, ReadsTheComponentsOwnNameAndNewestRelease) {
    const MetaInfo info = MetaInfo::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment with <name>Comment</name> -->
<component type="desktop-application">
  <id>org.example.Notes</id>
  <developer id="org.example"><name>Example &amp; Co</name></developer>
  <name xml:lang="fr">Notes (fr)</name>
  <name>
    Notes &amp; Lists
  </name>
  <description><p><![CDATA[<name>Inside</name>]]></p></description>
  <releases>
    <release version="2.1" date="2026-01-01"><description><p>New</p></description></release>
    <release version="2.0" date="2025-01-01"/>
  </releases>
</component>)");
    EXPECT_EQ(info.name, "Notes & Lists");
    EXPECT_EQ(info.version, "2.1");
}

TEST(MetaInfoTest, NeverExpandsEntities) {
    // A billion-laughs document: declared entities are left unexpanded and the text that uses
    // them is dropped instead of growing.
    const MetaInfo info = MetaInfo::parse(R"(<?xml version="1.0"?>
<!DOCTYPE component [
  <!ENTITY lol "lol">
  <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
  <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
  <!ENTITY file SYSTEM "file:///etc/passwd">
]>
<component>
  <name>&lol3;</name>
  <releases><release version="&file;"/></releases>
</component>)");
    EXPECT_FALSE(info.name);
    EXPECT_FALSE(info.version);
}

TEST(MetaInfoTest, BadInputGivesOnlyWhatIsClean) {
    struct Case {
        const char* what;
        // Held as a std::string because the garbage row begins with a NUL byte: its explicit
        // length of 7 keeps the bytes that follow.
        std::string xml;
        std::optional<std::string> name;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"empty", "", {}, {}},
        {"binary garbage", std::string("\0\x01<\xff>\x80<", 7), {}, {}},
        {"unterminated name", "<component><name>Notes", {}, {}},
        {"invalid UTF-8 name", "<component><name>N\xffotes</name></component>", {}, {}},
        {"release without version",
         "<component><releases><release/><release version=\"1\"/></releases></component>",
         {},
         {}},
        {"release outside releases",
         "<component><release version=\"9\"/><name>A</name></component>",
         "A",
         {}},
        {"single-quoted version",
         "<component><releases><release version='3.0'/></releases></component>",
         {},
         "3.0"},
        {"unterminated comment", "<component><!-- <name>A</name>", {}, {}},
        {"closing tags only", "</a></b><name>X</name>", {}, {}},
    };
    for (const Case& c : cases) {
        const MetaInfo info = MetaInfo::parse(c.xml);
        EXPECT_EQ(info.name, c.name) << c.what;
        EXPECT_EQ(info.version, c.version) << c.what;
    }
}

TEST(MetaInfoTest, CharacterReferencesNameScalarValuesOnly) {
    const struct {
        const char* name;
        // No value means the reference is refused. Besides zero these are surrogates (57343 is
        // 0xDFFF, the last of them), 0x110000, which is one past the highest code point, and forms
        // with no digits, a space, a sign or no semicolon.
        std::optional<std::string> read;
    } cases[] = {
        {"&#x41;&#66;", "AB"},
        {"Caf&#xE9; &amp; Co", "Caf\xc3\xa9 & Co"},
        {"&#x1F600;", "\xf0\x9f\x98\x80"},
        {"&#0;", std::nullopt},
        {"&#xD800;", std::nullopt},
        {"&#57343;", std::nullopt},
        {"&#x110000;", std::nullopt},
        {"&#x;", std::nullopt},
        {"&# 65;", std::nullopt},
        {"&#+65;", std::nullopt},
        {"&#65", std::nullopt},
    };
    for (const auto& c : cases) {
        const MetaInfo info =
            MetaInfo::parse(std::string("<component><name>") + c.name + "</name></component>");
        EXPECT_EQ(info.name, c.read) << c.name;
    }
}

} // namespace
} // namespace pelx
