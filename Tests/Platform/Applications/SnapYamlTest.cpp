/*
 * Checks how SnapYaml::parse reads top-level scalars from snap metadata text and how
 * isApplication() follows from the type it found. Fields are optional, so a value in a form the
 * parser doesn't take leaves its field empty and parse still returns an object.
 */
#include <gtest/gtest.h>

#include "Platform/Applications/SnapYaml.h"

namespace pelx {
namespace {

TEST(SnapYamlTest, ReadsTopLevelScalars) {
    // The indented name and the folded summary text must not leak into the top-level fields. In
    // the title, the colon is part of the quoted value and each doubled quote stands for one.
    const SnapYaml yaml = SnapYaml::parse("name: notes\n"
                                          "title: 'Notes: the ''best'' one'\n"
                                          "version: \"2.4\" # quoted\n"
                                          "summary: >\n"
                                          "  folded\n"
                                          "apps:\n"
                                          "  notes:\n"
                                          "    name: inner\n"
                                          "    command: bin/notes; rm -rf /\n");
    EXPECT_EQ(yaml.name, "notes");
    EXPECT_EQ(yaml.title, "Notes: the 'best' one");
    EXPECT_EQ(yaml.version, "2.4");
    EXPECT_FALSE(yaml.type);
    EXPECT_TRUE(yaml.isApplication());
}

TEST(SnapYamlTest, BadInputLosesTheBadField) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> version;
    };
    // An empty last column means the version is dropped. The garbage row needs its length of 13
    // because it both starts and ends with a NUL byte; the large row holds 10485760 digits and is
    // dropped whole, not cut short.
    const Case cases[] = {
        {"plain with comment", "version: 1.0 # note\n", "1.0"},
        {"CRLF", "version: 1.0\r\n", "1.0"},
        {"unterminated quote", "version: \"1.0\n", {}},
        {"block scalar", "version: |\n  1.0\n", {}},
        {"flow sequence", "version: [1, 0]\n", {}},
        {"alias", "version: *ref\n", {}},
        {"invalid UTF-8", "version: 1.\xff\n", {}},
        {"indented is not top level", "  version: 1.0\n", {}},
        {"no space after colon", "version:1.0\n", {}},
        {"binary garbage", std::string("\0version: 1\xff\x00", 13), {}},
        {"10 MB value", "version: " + std::string(10u << 20, '9') + "\n", {}},
        {"first one wins", "version: 1\nversion: 2\n", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapYaml::parse(c.text).version, c.version) << c.what;
}

TEST(SnapYamlTest, OnlyAppSnapsAreApplications) {
    // The empty text has no type at all and still counts as an application, so a missing type and
    // "app" give the same answer.
    const std::pair<const char*, bool> cases[] = {{"type: app\n", true},
                                                  {"type: base\n", false},
                                                  {"type: os\n", false},
                                                  {"type: snapd\n", false},
                                                  {"", true}};
    for (const auto& [text, application] : cases)
        EXPECT_EQ(SnapYaml::parse(text).isApplication(), application) << text;
}

} // namespace
} // namespace pelx
