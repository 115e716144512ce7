// Discovery of the caches section over a generated Linux home: 2,000 entries in ~/.cache (a
// fifth of them large enough to be proposed) and 200 Flatpak applications with a cache folder,
// plus a few Snap caches, browser caches and logs. Prints the cold run and the best of the warm
// runs (wall and CPU time) and the item count; the caches list must appear within 300 ms warm.
//
//   cachediscovery [DIR] [RUNS]
//
// DIR (default: a fresh folder under $TMPDIR or /tmp) is written when it does not exist and used
// as it is when it does, so later runs can measure the same home again; it is never removed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "CleanupPlanner/CleanupCatalog.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'x');
    for (size_t left = size; left > 0; left -= std::min(left, block.size()))
        out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
}

void makeHome(const fs::path& home) {
    for (int i = 0; i < 2000; ++i) {
        const fs::path entry = home / ".cache" / ("app-" + std::to_string(i));
        // One entry in five holds 80 KB, the rest 8 KB: above and below the 64 KB minimum.
        const size_t size = i % 5 == 0 ? 80'000 : 8'000;
        for (int f = 0; f < 4; ++f) writeFile(entry / ("part-" + std::to_string(f)), size / 4);
    }
    for (int i = 0; i < 200; ++i) {
        const fs::path sandbox = home / ".var/app" / ("org.example.App" + std::to_string(i));
        writeFile(sandbox / "cache/data", i % 2 == 0 ? 100'000 : 4'000);
        writeFile(sandbox / "config/settings", 1'000);
    }
    for (const char* snap : {"chromium", "spotify", "telegram-desktop"})
        writeFile(home / "snap" / snap / "common/.cache/data", 200'000);
    writeFile(home / ".cache/google-chrome/Default/Cache/data", 2'000'000);
    writeFile(home / ".cache/mozilla/firefox/profile/cache2/data", 2'000'000);
    writeFile(home / ".xsession-errors", 300'000);
    writeFile(home / ".local/share/xorg/Xorg.0.log", 100'000);
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    std::string home = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    if (home.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        home = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/pelx-cachediscovery-XXXXXX";
        if (!::mkdtemp(home.data())) return 1;
        fs::remove(home);
    }
    if (!fs::exists(home)) makeHome(home);

    const auto discoverOnce = [&](size_t& count) {
        const auto begin = Clock::now();
        const double cpu = cpuSeconds();
        count =
            pelx::CleanupCatalog::discover(pelx::CleanupCatalog::Section::caches, home, 65'536, {}).size();
        return std::pair{std::chrono::duration<double>(Clock::now() - begin).count(), cpuSeconds() - cpu};
    };
    size_t items = 0;
    const auto [coldWall, coldCpu] = discoverOnce(items);
    double bestWall = 1e9, bestCpu = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto [wall, cpu] = discoverOnce(items);
        bestWall = std::min(bestWall, wall);
        bestCpu = std::min(bestCpu, cpu);
    }
    std::printf("home %s\nitems %zu  cold %.1f ms (cpu %.1f ms)  warm best of %d %.1f ms (cpu %.1f ms)\n",
                home.c_str(), items, coldWall * 1e3, coldCpu * 1e3, runs, bestWall * 1e3, bestCpu * 1e3);
    return 0;
}
