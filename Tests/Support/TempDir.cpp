/*
 * Gives each test its own uniquely named folder and deletes it again, even when the test left
 * folders without permissions. The constructor fixes the path, the helpers build on it, and the
 * destructor hands it to `removeTree`.
 */
#include "Support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace pelx::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelx-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() { removeTree(path_); }

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::writeFile(const std::string& relative, const std::string& contents) const {
    const std::string full = *this / relative;
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempDir::makeDir(const std::string& relative) const {
    const std::string full = *this / relative;
    fs::create_directories(full);
    return full;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    // Folders a test made unreadable or read-only must be opened up before removal.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The chmod has to come before the increment, which is what opens the folder to descend
        // into it. Links are passed over because chmod would change their target.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(path.c_str(), 0700);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
}

} // namespace pelx::test
