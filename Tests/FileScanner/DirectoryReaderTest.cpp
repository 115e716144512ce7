#include "FileScanner/DirectoryReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/RecordBuilder.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::BulkAnswer;
using test::FakeBulk;
using test::RecordFields;

RawEntry decodeOne(const RecordFields& fields, DirectoryBatch& batch) {
    const auto record = test::buildRecord(fields);
    DirectoryReader::parse(record.data(), record.size(), batch);
    return batch.entries.back();
}

TEST(DirectoryReaderParse, DecodesEveryAttributeInOrder) {
    DirectoryBatch batch;
    batch.names = {'x', 'y'}; // a name already in the batch: offsets continue after it
    RecordFields fields;
    fields.name = "report.pdf";
    fields.device = (8 << 20) | 3;
    fields.type = BulkAttributes::typeRegular;
    fields.seconds = 1'700'000'123;
    fields.flags = BulkAttributes::flagCompressed;
    fields.fileID = 0x1234'5678'9abc'def0ULL;
    fields.linkCount = 3;
    fields.logicalSize = 5'000'000'000;
    fields.allocatedSize = 4'096;
    fields.privateSize = 2'048;
    fields.cloneID = 77;
    fields.extFlags = BulkAttributes::extendedMayShareBlocks | BulkAttributes::extendedSparse;

    const RawEntry entry = decodeOne(fields, batch);
    EXPECT_EQ(entry.nameOffset, 2);
    EXPECT_EQ(entry.nameLength, 10);
    EXPECT_EQ(batch.name(entry), "report.pdf");
    EXPECT_EQ(entry.device, (8 << 20) | 3);
    EXPECT_EQ(entry.objType, BulkAttributes::typeRegular);
    EXPECT_EQ(entry.modified, 1'700'000'123); // nanoseconds dropped
    EXPECT_EQ(entry.bsdFlags, BulkAttributes::flagCompressed);
    EXPECT_EQ(entry.fileID, 0x1234'5678'9abc'def0ULL);
    EXPECT_EQ(entry.linkCount, 3u);
    EXPECT_EQ(entry.logicalSize, 5'000'000'000);
    EXPECT_EQ(entry.allocatedSize, 4'096);
    EXPECT_EQ(entry.privateSize, 2'048);
    EXPECT_EQ(entry.cloneID, 77u);
    EXPECT_EQ(entry.extFlags, BulkAttributes::extendedMayShareBlocks | BulkAttributes::extendedSparse);
    EXPECT_EQ(entry.error, 0);
}

struct DefaultCase {
    const char* what;
    RecordFields fields;
    RawEntry expected;
};

TEST(DirectoryReaderParse, AbsentAttributesTakeTheirDefaults) {
    RecordFields folder;
    folder.name = "Photos";
    folder.type = BulkAttributes::typeDirectory;
    folder.fileID = 9;
    folder.mountStatus = BulkAttributes::mountPoint;
    RawEntry folderEntry;
    folderEntry.nameLength = 6;
    folderEntry.objType = BulkAttributes::typeDirectory;
    folderEntry.fileID = 9;
    folderEntry.mountStatus = BulkAttributes::mountPoint;

    RecordFields noPrivate;
    noPrivate.name = "a";
    noPrivate.type = BulkAttributes::typeRegular;
    noPrivate.logicalSize = 10;
    noPrivate.allocatedSize = 4096;
    RawEntry noPrivateEntry;
    noPrivateEntry.nameLength = 1;
    noPrivateEntry.objType = BulkAttributes::typeRegular;
    noPrivateEntry.logicalSize = 10;
    noPrivateEntry.allocatedSize = 4096;

    // The error comes first, ahead of the name, and the rest still decodes.
    RecordFields failed;
    failed.error = EACCES;
    failed.name = "secret";
    failed.type = BulkAttributes::typeDirectory;
    failed.fileID = 42;
    RawEntry failedEntry;
    failedEntry.nameLength = 6;
    failedEntry.objType = BulkAttributes::typeDirectory;
    failedEntry.fileID = 42;
    failedEntry.error = EACCES;

    RecordFields emptyName;
    emptyName.zeroLengthName = true;
    emptyName.type = BulkAttributes::typeRegular;
    RawEntry emptyNameEntry;
    emptyNameEntry.objType = BulkAttributes::typeRegular;

    const DefaultCase cases[] = {
        {"folder without file attributes", folder, folderEntry},
        {"file without private size", noPrivate, noPrivateEntry},
        {"entry with its own error", failed, failedEntry},
        {"name of length 0", emptyName, emptyNameEntry},
    };
    for (const auto& c : cases) {
        DirectoryBatch batch;
        EXPECT_EQ(decodeOne(c.fields, batch), c.expected) << c.what;
    }
}

TEST(DirectoryReaderParse, NonUtf8NameBytesAreKeptExactly) {
    DirectoryBatch batch;
    RecordFields fields;
    fields.name = std::string("caf\xe9\xff", 5);
    const RawEntry entry = decodeOne(fields, batch);
    EXPECT_EQ(batch.name(entry), std::string("caf\xe9\xff", 5));
}

RecordFields file(const std::string& name, std::optional<int64_t> privateSize = std::nullopt) {
    RecordFields fields;
    fields.name = name;
    fields.type = BulkAttributes::typeRegular;
    fields.logicalSize = 100;
    fields.allocatedSize = 4096;
    fields.privateSize = privateSize;
    return fields;
}

TEST(DirectoryReaderRead, ExtendedRefusedOnFirstCallGivesTheSameEntriesWithoutSharing) {
    std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
    FakeBulk refusing({{{file("a"), file("b")}, 0, true}, {{file("c")}}});
    FakeBulk plain({{{file("a"), file("b")}}, {{file("c")}}});
    DirectoryBatch refused, never;
    EXPECT_EQ(DirectoryReader::read(3, true, buffer, refused, refusing), 0);
    EXPECT_EQ(DirectoryReader::read(3, false, buffer, never, plain), 0);
    EXPECT_EQ(refused.entries, never.entries);
    EXPECT_EQ(refused.names, never.names);
    ASSERT_EQ(refused.entries.size(), 3u);
    for (const RawEntry& entry : refused.entries) {
        EXPECT_EQ(entry.privateSize, -1);
        EXPECT_EQ(entry.cloneID, 0u);
        EXPECT_EQ(entry.extFlags, 0u);
    }
}

TEST(DirectoryReaderRead, ExtendedRefusedPartWayKeepsWhatWasDecoded) {
    std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
    FakeBulk bulk({{{file("a", 4096)}}, {{file("b")}, 0, true}});
    DirectoryBatch batch;
    EXPECT_EQ(DirectoryReader::read(3, true, buffer, batch, bulk), 0);
    ASSERT_EQ(batch.entries.size(), 2u);
    EXPECT_EQ(batch.entries[0].privateSize, 4096);
    EXPECT_EQ(batch.name(batch.entries[1]), "b");
}

TEST(DirectoryReaderRead, AnErrorEndsTheFolderKeepingEarlierEntries) {
    std::vector<uint8_t> buffer(BulkAttributes::bufferSize);
    FakeBulk bulk({{{file("a"), file("b")}}, {{}, EIO}, {{file("never")}}});
    DirectoryBatch batch;
    EXPECT_EQ(DirectoryReader::read(3, false, buffer, batch, std::ref(bulk)), EIO);
    ASSERT_EQ(batch.entries.size(), 2u);
    EXPECT_EQ(bulk.calls, 2);
}

class DirectoryReaderOpen : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(DirectoryReaderOpen, OpensPathsLongerThanThePathLimit) {
    std::string longPath;
    {
        std::string relative;
        int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        while (dir.path().size() + relative.size() < PATH_MAX + 200) {
            const std::string name(200, 'd');
            ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            relative += "/" + name;
        }
        ASSERT_EQ(::symlinkat("..", fd, "up"), 0);
        ::close(fd);
        longPath = dir.path() + relative;
    }
    const int fd = DirectoryReader::open(longPath);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);

    // A link in the middle is followed; a link as the last component is refused.
    const int through = DirectoryReader::open(longPath + "/up/" + std::string(200, 'd'));
    EXPECT_GE(through, 0) << std::strerror(errno);
    if (through >= 0) ::close(through);
    EXPECT_EQ(DirectoryReader::open(longPath + "/up"), -1);
    EXPECT_EQ(errno, ENOTDIR); // Linux tests "is a folder" before "is a link"
}

TEST_F(DirectoryReaderOpen, RefusesLinksAndNonFolders) {
    dir.makeDir("real");
    dir.writeFile("file");
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {{dir / "link", ENOTDIR}, {dir / "file", ENOTDIR}, {dir / "missing", ENOENT}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryReader::open(c.path), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    const int fd = DirectoryReader::open(dir / "real");
    EXPECT_GE(fd, 0);
    ::close(fd);
}

} // namespace
} // namespace pelx
