#pragma once

#include <string>

namespace pelx::test {

/// A fresh folder under the test run's temporary root, removed with everything inside it
/// (read-only folders included) when the object goes away. Paths are byte strings.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    /// `path()` joined with a relative path.
    [[nodiscard]] std::string operator/(const std::string& relative) const;

    /// Creates a file (and any missing parent folders) holding `contents`; returns its path.
    std::string writeFile(const std::string& relative, const std::string& contents = {}) const;
    /// Creates a folder and its missing parents; returns its path.
    std::string makeDir(const std::string& relative) const;

private:
    std::string path_;
};

/// Removes a tree without following links, making folders writable first.
void removeTree(const std::string& path);

} // namespace pelx::test
