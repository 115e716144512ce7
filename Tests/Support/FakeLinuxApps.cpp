/*
 * Lays out files and links that imitate installed desktop entries, Flatpaks, Snaps and AppImages
 * under one temporary root. The adding methods build their paths from that root or from a folder
 * they are given, and create files through `write`. `sources` names the same places, so items a
 * test adds there can be found through it.
 */
#include "Support/FakeLinuxApps.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pelx::test {

FakeLinuxApps::FakeLinuxApps(const TempDir& dir) : root_(dir.path() + "/machine") {
    std::filesystem::create_directories(home());
}

ApplicationSources FakeLinuxApps::sources() const {
    ApplicationSources sources = ApplicationSources::homeOnly(home());
    sources.systemDesktopFolders = {root_ + "/usr/share/applications"};
    sources.systemFlatpak = systemFlatpak();
    sources.flatpakInstallationsConfig = root_ + "/etc/flatpak/installations.d";
    sources.snapMounts = {snapRoot(), root_ + "/var/lib/snapd/snap"};
    sources.snapFiles = root_ + "/var/lib/snapd/snaps";
    sources.snapd = root_ + "/var/lib/snapd";
    return sources;
}

std::string FakeLinuxApps::write(const std::string& relative, const std::string& contents) const {
    // An absolute path is used as it stands, which lets callers pass paths built from `home()` or
    // an installation folder. An existing file is overwritten.
    const std::string path = relative.starts_with('/') ? relative : root_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

std::string FakeLinuxApps::systemEntry(const std::string& id, const std::string& body) const {
    return write("usr/share/applications/" + id + ".desktop", body);
}

std::string FakeLinuxApps::userEntry(const std::string& id, const std::string& body) const {
    return write(home() + "/.local/share/applications/" + id + ".desktop", body);
}

std::string FakeLinuxApps::flatpak(const std::string& installation, const std::string& id,
                                   const std::string& origin, const std::string& metainfo,
                                   const std::string& name) const {
    const std::string app = installation + "/app/" + id;
    const std::string deploy = app + "/x86_64/stable/0123abcd";
    // The length of 4 keeps the zero bytes of the literal; without it that string would be empty
    // and the origin would run straight into the tail.
    write(deploy + "/deploy", origin + std::string("\0\0\0\x08", 4) + "binary tail");
    write(deploy + "/files/bin/" + id, std::string(5000, 'b'));
    if (!metainfo.empty()) write(deploy + "/files/share/metainfo/" + id + ".metainfo.xml", metainfo);
    if (!name.empty())
        write(deploy + "/export/share/applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\n");
    // Both links are relative: `current/active` leads through `x86_64/stable` to `0123abcd`.
    // Creating a link that exists throws, so an id can be added once per installation.
    std::filesystem::create_directory_symlink("0123abcd", app + "/x86_64/stable/active");
    std::filesystem::create_directory_symlink("x86_64/stable", app + "/current");
    return app;
}

void FakeLinuxApps::remote(const std::string& installation, const std::string& name, const std::string& url,
                           bool verify, const std::string& title) const {
    std::string config;
    // Existing settings are read first because `write` replaces the file; this way repeated calls
    // add remotes, and a missing file counts as empty.
    if (std::ifstream in(installation + "/repo/config"); in)
        config.assign(std::istreambuf_iterator<char>(in), {});
    config += "[remote \"" + name + "\"]\nurl=" + url + "\ngpg-verify=" + (verify ? "true" : "false") + "\n";
    if (!title.empty()) config += "xa.title=" + title + "\n";
    write(installation + "/repo/config", config);
}

std::string FakeLinuxApps::snap(const std::string& name, const std::string& revision, const std::string& yaml,
                                size_t imageBytes) const {
    const std::string folder = snapRoot() + "/" + name;
    write(folder + "/" + revision + "/meta/snap.yaml", yaml);
    std::filesystem::create_directory_symlink(revision, folder + "/current");
    write("var/lib/snapd/snaps/" + name + "_" + revision + ".snap", std::string(imageBytes, 's'));
    return folder;
}

std::string FakeLinuxApps::appImage(const std::string& fileName, const std::string& folder) const {
    // The literal is split because `E` and `A` are hex digits and would be read into the escape
    // before them. The length counts 4 + 4 + 3 = 11 bytes and keeps the zero among them.
    return write((folder.empty() ? home() + "/Applications" : folder) + "/" + fileName,
                 std::string("\x7f"
                             "ELF\x02\x01\x01\x00"
                             "AI\x02",
                             11) +
                     std::string(30000, 'i'));
}

} // namespace pelx::test
