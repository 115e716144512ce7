/*
 * Feeds MessageCatalog::parse with bytes that no ordinary catalog would hold. One test lays out by
 * hand a table whose entries overlap and expects a refusal. The other damages a valid catalog
 * thousands of times and accepts either outcome, provided that parsing ends normally and the entry
 * count stays plausible.
 */
#include <gtest/gtest.h>

#include <random>

#include "StorageAccounting/MessageCatalog.h"
#include "Support/MoFile.h"

namespace pelx {
namespace {

// Writes the lowest byte first. The caller must leave four bytes from `at` within the string,
// since indexing does not check.
void putWord(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

TEST(MessageCatalogHostileTest, EntriesSharingTheirTextAreRefused) {
    // Every key is a different suffix of one long run of bytes: copied, they would need
    // entries x run bytes (here about 400 GB) from a file of a few megabytes.
    constexpr uint32_t entries = 100000, run = 4 << 20;
    // Each table entry takes 8 bytes, a length and an offset, so values start at 800028 and text
    // at 1600028.
    constexpr uint32_t keys = 28, values = keys + 8 * entries, text = values + 8 * entries;
    std::string bytes(text + run, 'a');
    putWord(bytes, 0, 0x950412de);
    putWord(bytes, 4, 0);
    putWord(bytes, 8, entries);
    putWord(bytes, 12, keys);
    putWord(bytes, 16, values);
    putWord(bytes, 20, 0);
    putWord(bytes, 24, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        // Key i starts i bytes into the run and is i bytes shorter, so each key ends exactly at
        // the end of the string.
        putWord(bytes, keys + 8 * i, run - i);
        putWord(bytes, keys + 8 * i + 4, text + i);
        putWord(bytes, values + 8 * i, 1);
        putWord(bytes, values + 8 * i + 4, text);
    }
    EXPECT_FALSE(MessageCatalog::parse(bytes));
}

TEST(MessageCatalogHostileTest, RandomCorruptionNeverReadsOutside) {
    const std::string good =
        test::moFile({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                      {"Open", "Ouvrir"},
                      {std::string("file\0files", 10), std::string("fichier\0fichiers", 16)},
                      {"Quit", "Quitter"}});
    // A fixed seed repeats the same edits on every run, so a failing round can be reproduced.
    std::mt19937 random(20261216);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1: // a table word set to an edge value
                if (at + 4 <= bytes.size()) {
                    const uint32_t edges[] = {0,
                                              1,
                                              0x7fffffff,
                                              0x80000000,
                                              0xfffffff8,
                                              0xffffffff,
                                              static_cast<uint32_t>(bytes.size())};
                    // Rounding down to a multiple of 4 hits a whole word, 14 becoming 12, and
                    // cannot move the write past the end.
                    putWord(bytes, at & ~size_t{3}, edges[random() % 7]);
                }
                break;
            default:
                bytes.resize(at);
                break;
            }
            // A cut to length 0 ends the editing, because the next random() % bytes.size() would
            // divide by zero.
            if (bytes.empty()) break;
        }
        const auto catalog = MessageCatalog::parse(bytes);
        if (catalog) {
            EXPECT_LE(catalog->size(), bytes.size());
        }
    }
}

} // namespace
} // namespace pelx
