/*
 * Fixes what MessageCatalog returns for good, malformed and unsuitable input. Catalogs come from
 * test::moFile and either go straight to parse or are written to a TempDir and opened by read.
 * Refused input gives no catalog, and a key without a translation gives no text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StorageAccounting/MessageCatalog.h"
#include "Support/MoFile.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// The last pair holds singular and plural split by a zero byte. The explicit lengths, 4 + 1 + 5 =
// 10 and 7 + 1 + 8 = 16, keep the string from ending at that zero.
const std::vector<std::pair<std::string, std::string>> sample{
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"%@ to %@", "%@ à %@"},
    {"Untranslated", ""},
    {std::string("file\0files", 10), std::string("fichier\0fichiers", 16)},
};

TEST(MessageCatalogTest, ReadsEitherByteOrderAndKeepsOnlyTranslatedEntries) {
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const auto catalog = MessageCatalog::parse(test::moFile(sample, bigEndian));
        ASSERT_TRUE(catalog);
        // The entry with the empty key and the one with an empty translation are dropped, leaving
        // two of four.
        EXPECT_EQ(catalog->size(), 2u);
        ASSERT_TRUE(catalog->find("%@ to %@"));
        EXPECT_EQ(*catalog->find("%@ to %@"), "%@ à %@");
        ASSERT_TRUE(catalog->find("file"));
        // A plural entry is found by its singular, and only the first form comes back.
        EXPECT_EQ(*catalog->find("file"), "fichier");
        EXPECT_FALSE(catalog->find("Untranslated"));
        EXPECT_FALSE(catalog->find(""));
        EXPECT_FALSE(catalog->find("%@ TO %@"));
    }
}

TEST(MessageCatalogTest, RefusesMalformedBytesWithoutReadingPastThem) {
    const std::string good = test::moFile({{"a", "b"}});
    // Works on a copy, so each case differs from the good bytes in one word only.
    auto withWord = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 20)},
        {"wrong magic", withWord(0, 0x12345678)},
        {"count past the end", withWord(8, 0x10000000)},
        {"key table past the end", withWord(12, 0xfffffff0)},
        {"string offset past the end", withWord(32, 0xffffffff)},
        {"string length past the end", withWord(28, 0x7fffffff)},
        {"cut inside the strings", good.substr(0, good.size() - 2)},
    };
    // An offset of 0xffffffff plus the key's length of 1 wraps to 0 in 32 bits, so a bounds check
    // summed that way would miss it.
    for (const auto& c : cases) EXPECT_FALSE(MessageCatalog::parse(c.bytes)) << c.name;
}

TEST(MessageCatalogTest, ReadsOnlyRegularFilesAndNeverFollowsALink) {
    test::TempDir dir;
    const std::string file = dir.writeFile("pelxclean.mo", test::moFile({{"a", "b"}}));
    ASSERT_EQ(::symlink(file.c_str(), (dir / "link.mo").c_str()), 0);
    // A plain blocking open of a FIFO waits for a writer, so reading it that way would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "fifo.mo").c_str(), 0600), 0);
    dir.makeDir("folder.mo");

    ASSERT_TRUE(MessageCatalog::read(file));
    EXPECT_EQ(*MessageCatalog::read(file)->find("a"), "b");
    for (const char* name : {"link.mo", "fifo.mo", "folder.mo", "missing.mo"})
        EXPECT_FALSE(MessageCatalog::read(dir / name)) << name;
}

} // namespace
} // namespace pelx
