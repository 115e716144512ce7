/*
 * Checks how the path in a trash info text is read back: first a table of well-formed and
 * malformed texts, then random bytes passed through `TrashInfo::contents` and `pathValue`, intact
 * and damaged.
 */
#include <gtest/gtest.h>

#include <random>

#include "Platform/Trash/TrashInfo.h"

namespace pelx {
namespace {

TEST(TrashInfoTest, EscapesAreDecodedExactlyOrRefused) {
    // A `%` needs two hex digits of either case, or the whole text is refused: in `%4\n` the
    // newline is no digit. The `%FF%00` result gives its length, 3, because a NUL would end a
    // plain literal.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"[Trash Info]\nPath=/a%20b\n", "/a b"},
        {"[Trash Info]\nPath=/a%2F%2e%2E\n", "/a/.."},
        {"[Trash Info]\nPath=/%%41\n", std::nullopt},
        {"[Trash Info]\nPath=/a%\n", std::nullopt},
        {"[Trash Info]\nPath=/a%4\n", std::nullopt},
        {"[Trash Info]\nPath=/a%4\n\n", std::nullopt},
        {"[Trash Info]\nPath=/a%+1\n", std::nullopt},
        {"[Trash Info]\nPath=/a% 1\n", std::nullopt},
        {"[Trash Info]\nPath=/%FF%00\n", std::string("/\xff\0", 3)},
        {"[Trash Info]\nPath==x\n", "=x"},
        {"[Trash Info]\nPathX=/a\nPath=/b\n", "/b"},
        {"[Trash Info]\n  Path\t=\t/a \r\n", "/a"},
        {"[Trash Info]\r\nPath=/a", "/a"},
        {"[Trash Info] \nPath=/a\n", "/a"},
        {"[Trash Info]x\nPath=/a\n", std::nullopt},
        {"[trash info]\nPath=/a\n", std::nullopt},
        {"", std::nullopt},
        {"[Trash Info]", std::nullopt},
    };
    for (const auto& [text, path] : cases) EXPECT_EQ(TrashInfo::pathValue(text), path) << text;
}

TEST(TrashInfoTest, RandomBytesRoundTripAndCorruptTextNeverFails) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20261216);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string text = TrashInfo::contents(bytes, Date());
        // Blanks around a value are trimmed on reading, so bytes that begin or end with one
        // survive only if written escaped.
        EXPECT_EQ(TrashInfo::pathValue(text), bytes);

        std::string damaged = text;
        const char specials[] = "%[]=\n\r #0aF";
        // Erasing can empty the text, and `% damaged.size()` would then divide by zero.
        for (int e = 0; e < 4 && !damaged.empty(); ++e) {
            const size_t at = random() % damaged.size();
            if (random() % 2)
                damaged[at] = specials[random() % (sizeof specials - 1)];
            else
                damaged.erase(at, 1 + random() % 4);
        }
        // Refusal is as good as a path here; decoding only shrinks, three characters to one byte.
        if (const auto path = TrashInfo::pathValue(damaged)) {
            EXPECT_LE(path->size(), damaged.size());
        }
    }
}

} // namespace
} // namespace pelx
