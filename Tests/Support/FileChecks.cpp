/*
 * Reads status and bytes and sets times for tests, acting on a link itself except in `contentsOf`,
 * which opens the link's target.
 */
#include "Support/FileChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace pelx::test {

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void setModified(const std::string& path, int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed `ASSERT_EQ` returns from this function only; the calling test is marked failed but
    // goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

Measurement measured(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    Measurement m;
    m.logical = status.st_size;
    // `st_blocks` counts units of 512 bytes whatever the file system's own block size: 8 blocks
    // are 4096 bytes.
    m.allocated = status.st_blocks * 512;
    m.files = 1;
    m.isDirectory = S_ISDIR(status.st_mode);
    m.fileID = status.st_ino;
    return m;
}

FileIdentity identity(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return FileIdentity::of(status);
}

} // namespace pelx::test
