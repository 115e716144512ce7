// Lists a generated application folder (XML Info.plist bundles) and searches a generated home
// Library for leftovers, as the applications screen does on opening, and prints the times.
// Usage: appinventory [bundles] [library entries per folder]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Applications/AppInventory.h"
#include "Applications/LeftoverFinder.h"

namespace {

void write(const std::string& path, const std::string& text) {
    // An ofstream does not create missing folders, so the parents are made first. The stream is a
    // temporary, so the file is flushed and closed before the call returns.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Each index gets its own identifier: 7 gives com.vendor7.tool, named Tool 7. The Library entries
// written in main start with org.other instead, so none of them carries a bundle's identifier.
std::string infoPlist(int i) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.vendor" +
           std::to_string(i) + ".tool</string><key>CFBundleName</key><string>Tool " + std::to_string(i) +
           "</string><key>CFBundleShortVersionString</key><string>1.0</string>"
           "<key>CFBundleExecutable</key><string>tool</string></dict></plist>\n";
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int bundles = argc > 1 ? std::atoi(argv[1]) : 500;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 400;
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/pelx-bench-apps-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    for (int i = 0; i < bundles; ++i)
        write(root + "/Applications/Tool" + std::to_string(i) + ".app/Contents/Info.plist", infoPlist(i));
    // Every location needs at least one suffix, as back() on an empty list is undefined. Each file
    // holds 20,000 bytes, more than the 16384 passed to the search below.
    for (const pelx::LibraryLocation& row : pelx::AppInventory::locations())
        for (int i = 0; i < entries; ++i)
            write(root + "/home/" + row.dir + "/org.other" + std::to_string(i) + ".tool" +
                      row.suffixes.back(),
                  std::string(20000, 'x'));

    // Started only once the whole tree is written, so generating it is in neither time.
    const auto start = Clock::now();
    const auto apps = pelx::AppInventory::discover({root + "/Applications"});
    const auto listed = Clock::now();
    // Works on the list just discovered, so it has to run second; its callback answers false for
    // every string.
    const auto leftovers =
        pelx::LeftoverFinder::find(apps, root + "/home", 16384, [](const std::string&) { return false; });
    const auto searched = Clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("discover: %zu bundles in %.1f ms\nleftovers: %zu of %zu entries in %.1f ms\n", apps.size(),
                ms(listed - start), leftovers.size(), static_cast<size_t>(entries) * 10,
                ms(searched - listed));
    std::filesystem::remove_all(root);
    return 0;
}
