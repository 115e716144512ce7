/*
 * Writes application bundles to a temporary directory and checks what BundleInfo::read makes of
 * them: the paths it derives for each layout, and how it copes with damaged property lists. The
 * damage test also ties the reader to PlistNesting, since a bundle that was accepted must have a
 * list that passes the nesting check.
 */
#include <gtest/gtest.h>

#include <random>

#include "Platform/Bundles/BundleInfo.h"
#include "Platform/Bundles/PlistNesting.h"
#include "Support/BundleFixture.h"
#include "Support/MachOFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

TEST(BundleInfoTest, LayoutsAndExecutablePaths) {
    test::TempDir dir;
    // The third argument of makeBundle picks the binary list format and the fourth the shallow
    // layout, which has no Contents directory.
    test::makeBundle(dir / "Deep.app", {{"CFBundleIdentifier", "a.b.c"}, {"CFBundleExecutable", "deep"}},
                     true);
    test::makeBundle(dir / "Shallow.app", {{"CFBundleIdentifier", "a.b.c"}, {"CFBundleExecutable", "flat"}},
                     false, true);
    const auto deep = BundleInfo::read(dir / "Deep.app");
    const auto shallow = BundleInfo::read(dir / "Shallow.app");
    ASSERT_TRUE(deep && shallow);
    EXPECT_FALSE(deep->shallow);
    EXPECT_EQ(deep->executable(), dir / "Deep.app/Contents/MacOS/deep");
    EXPECT_EQ(deep->boundFiles().infoPlist, dir / "Deep.app/Contents/Info.plist");
    EXPECT_EQ(deep->boundFiles().codeResources, dir / "Deep.app/Contents/_CodeSignature/CodeResources");
    EXPECT_TRUE(shallow->shallow);
    EXPECT_EQ(shallow->executable(), dir / "Shallow.app/flat");
    EXPECT_EQ(shallow->boundFiles().codeResources, dir / "Shallow.app/_CodeSignature/CodeResources");
}

// Damaged property lists are refused or read, never a crash (the nesting check runs first and
// is exercised here under the sanitizers).
TEST(BundleInfoTest, RandomlyDamagedInfoPlistsNeverCrash) {
    test::TempDir dir;
    const test::PlistDictionary info{{"CFBundleIdentifier", "com.example.tool"},
                                     {"CFBundleName", "Tool"},
                                     {"CFBundleVersion", int64_t{42}},
                                     {"LSUIElement", true}};
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (const bool binary : {true, false}) {
        const std::string original = test::plistBytes(info, binary);
        const std::string plist = test::makeBundle(dir / "Tool.app", info, binary);
        for (int round = 0; round < 3000; ++round) {
            // Starting from the original each time keeps damage from piling up: a round writes one
            // to four bytes, and about a third of them are 0xff.
            std::string bytes = original;
            for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes)
                bytes[random() % bytes.size()] = static_cast<char>(random() % 3 == 0 ? 0xff : random());
            test::MachOFixture::writeAll(plist, bytes);
            const auto bundle = BundleInfo::read(dir / "Tool.app");
            if (bundle) {
                // Refusal is fine here, but a list that was read must not have got past the
                // nesting limit.
                EXPECT_TRUE(PlistNesting::isShallow(bytes));
            }
        }
    }
}

} // namespace
} // namespace pelx
