// The finder's groups against an established duplicate finder's on a generated tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "DuplicateDetection/DuplicateFinder.h"
#include "Support/HandTree.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Identity = std::pair<dev_t, ino_t>;
using Groups = std::set<std::set<Identity>>;

/// A file's identity, so that the two finders may pick different names of one hard-linked file.
Identity identity(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return {status.st_dev, status.st_ino};
}

/// Groups as printed by `jdupes -r -q`: one path per line, a blank line after each group.
Groups jdupesGroups(const std::string& root) {
    Groups groups;
    FILE* out = ::popen(("jdupes -r -q '" + root + "' 2>/dev/null").c_str(), "r");
    if (out == nullptr) return groups;
    std::set<Identity> group;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&line, &capacity, out)) >= 0) {
        std::string path(line, static_cast<size_t>(length));
        if (!path.empty() && path.back() == '\n') path.pop_back();
        if (path.empty()) {
            if (!group.empty()) groups.insert(group);
            group.clear();
        } else {
            group.insert(identity(path));
        }
    }
    if (!group.empty()) groups.insert(group);
    std::free(line);
    ::pclose(out);
    return groups;
}

TEST(JdupesOracle, SameGroupsOnAGeneratedTree) {
    if (::system("command -v jdupes >/dev/null 2>&1") != 0) GTEST_SKIP() << "jdupes is not installed";
    test::TempDir dir;
    std::mt19937 generator(42);
    const auto bytes = [&](size_t size) {
        std::string data(size, '\0');
        for (char& c : data) c = static_cast<char>(generator());
        return data;
    };
    int serial = 0;
    const auto put = [&](const std::string& data) {
        const std::string name = "d" + std::to_string(generator() % 6) + "/f" + std::to_string(serial++);
        return dir.writeFile(name, data);
    };
    const size_t sizes[] = {1, 100, 4'096, 49'152, 49'153, 70'000, 300'000};
    for (int g = 0; g < 40; ++g) {
        const size_t size = sizes[g % std::size(sizes)];
        const std::string data = bytes(size);
        const int copies = 2 + static_cast<int>(generator() % 3);
        std::string first;
        for (int c = 0; c < copies; ++c) first = put(data);
        if (g % 5 == 0) {
            ASSERT_EQ(::link(first.c_str(), (first + ".link").c_str()), 0);
        }
        std::string middle = data;
        middle[size / 3] ^= 1; // same head and tail
        put(middle);
        std::string last = data;
        last.back() ^= 1;
        put(last);
    }
    for (int u = 0; u < 30; ++u) put(bytes(sizes[u % std::size(sizes)]));
    // A hard-linked file with no copy: two names are never a group.
    const std::string lone = put(bytes(5'000));
    ASSERT_EQ(::link(lone.c_str(), (lone + ".link").c_str()), 0);
    for (int e = 0; e < 3; ++e) put("");

    const DuplicateResult result = DuplicateFinder().run(*test::handTree(dir.path()));
    Groups ours;
    for (const DuplicateGroup& group : result.groups) {
        std::set<Identity> files;
        for (const DuplicateFile& file : group.files) files.insert(identity(file.path));
        EXPECT_EQ(files.size(), group.files.size()) << "two names of one file in a group";
        ours.insert(files);
    }
    EXPECT_GE(ours.size(), 40u); // one-byte decoys and uniques may match each other too
    EXPECT_EQ(ours, jdupesGroups(dir.path()));
}

} // namespace
} // namespace pelx
