// Randomised corruption of the files applications are listed from: any result is acceptable but
// a crash, an out-of-bounds read (which the sanitizer builds turn into failures) or a field that
// is not UTF-8.
#include <gtest/gtest.h>

#include <random>

#include "Base/Utf8.h"
#include "Platform/Applications/AppImageFile.h"
#include "Platform/Applications/DesktopEntry.h"
#include "Platform/Applications/MetaInfo.h"
#include "Platform/Applications/SnapYaml.h"

namespace pelx {
namespace {

// The samples are well formed and rich in syntax, here an escape, a quoted program, a doubled
// percent sign and a second group, so that edits hit many different parsing rules.
constexpr std::string_view desktopEntry =
    "[Desktop Entry]\nType=Application\nName=Notes\nName[fr_CA]=Notes\\s"
    "fr\nIcon=notes\nExec=\"/opt/My Notes/notes\" --x=100%% %U\nNoDisplay=false\n[Desktop Action x]\n";
constexpr std::string_view metaInfo =
    "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><component><!-- c --><name>Notes &amp; "
    "co</name><releases><release version=\"1.2\"/></releases></component>";
constexpr std::string_view snapYaml = "name: notes\ntitle: 'Notes'\nversion: \"1.2\" # c\ntype: app\n";

/// `original` with a few bytes replaced, inserted or cut, chosen by `random`.
std::string corrupted(std::string_view original, std::mt19937& random) {
    std::string bytes(original);
    // Bytes with a meaning in the parsed formats, a zero byte, and three that break UTF-8 when
    // they stand alone: \x80 continues nothing, \xc3 lacks its second byte and \xff is never
    // valid.
    const char interesting[] = {'\0', '\n', '\r', '[', ']', '=', '<',    '>',    '&',   ';',
                                '"',  '\'', '\\', '#', ':', '/', '\x80', '\xc3', '\xff'};
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut can empty the string, and `random() % 0` would be undefined, so the edits stop once no
    // byte is left.
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        const char c =
            random() % 2 ? interesting[random() % std::size(interesting)] : static_cast<char>(random());
        switch (random() % 3) {
        case 0:
            bytes[at] = c;
            break;
        case 1:
            bytes.insert(at, 1, c);
            break;
        default:
            // Asks for 1 to 8 bytes; std::string::erase stops at the end of the string, so `at`
            // may be the last byte.
            bytes.erase(at, 1 + random() % 8);
        }
    }
    return bytes;
}

// A missing field passes, since corruption may cost a field but must not leave one with broken
// text.
bool cleanText(const std::optional<std::string>& field) { return !field || isValidUtf8(*field); }

TEST(ApplicationFilesCorruptionTest, ParsersSurviveCorruptInput) {
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated. The
    // calls below share this one generator: adding, removing or moving one changes the inputs of
    // those after it.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        if (const auto entry = DesktopEntry::parse(corrupted(desktopEntry, random), "fr_CA")) {
            EXPECT_TRUE(cleanText(entry->name) && cleanText(entry->icon) && cleanText(entry->exec));
            // A command may be missing, but one that is given has at least one word.
            if (const auto command = entry->command()) {
                EXPECT_FALSE(command->empty());
            }
        }
        const MetaInfo meta = MetaInfo::parse(corrupted(metaInfo, random));
        EXPECT_TRUE(cleanText(meta.name) && cleanText(meta.version));
        const SnapYaml yaml = SnapYaml::parse(corrupted(snapYaml, random));
        EXPECT_TRUE(cleanText(yaml.name) && cleanText(yaml.title) && cleanText(yaml.version));
        (void)AppImageFile::hasMagic(corrupted("\x7f"
                                               "ELF\x02\x01\x01\x00"
                                               "AI\x02",
                                               random));
        (void)AppImageFile::displayName(corrupted("Notes-1.2-x86_64.AppImage", random));
    }
}

} // namespace
} // namespace pelx
