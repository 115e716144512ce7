// Lists a generated Linux machine's applications as the applications screen does on opening,
// before any size is measured: desktop entries of the distribution and Flatpaks of a system and a
// user installation (metainfo, exported desktop entry, deploy file, remote configuration), all in
// a temporary folder. Prints the cold run and the best of the warm runs, and CPU time.
// With --program-folder, lists a home whose one unpacked program ("~/opt/Big/big") holds that
// many folders, started by one and by ten desktop entries: the time is judging whether the
// folder is the program's own.
// With --home-programs, lists homes of 500, 1,000 and 2,000 user desktop entries, each starting
// its own program unpacked in "~/opt", some through a wrapper script or a "sh -c" string: the
// time is reading the entries and judging every folder against every entry's launch.
// With --wrappers, lists the home of 2,000 entries again beside that many wrapper scripts of
// 32 KiB in "~/.local/bin" (each entry of the first ones starting one): the time is reading the
// scripts. With --deep, lists a home whose one entry runs a script whose words expand to paths
// that many folders deep: the time is looking the paths up.
// Usage: linuxapps [desktop entries] [flatpaks] [warm runs]
//        linuxapps --program-folder [folders] [runs]
//        linuxapps --home-programs [largest count of entries] [runs]
//        linuxapps --wrappers [wrapper scripts] [runs]
//        linuxapps --deep [depth] [runs]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Applications/InstalledInventory.h"

namespace {

void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string desktopEntry(const std::string& name) {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
                       " %U\nIcon=" + name + "\nCategories=Utility;\n";
    // Real entries carry dozens of translations.
    for (const char* language :
         {"de", "es", "fr", "fr_CA", "it", "ja", "nl", "pl", "pt_BR", "ru", "sv", "zh_CN"})
        text += "Name[" + std::string(language) + "]=" + name + " " + language + "\nComment[" + language +
                "]=A tool to do things\n";
    return text + "\n[Desktop Action New]\nName=New\nExec=" + name + " --new\n";
}

void flatpak(const std::string& installation, const std::string& id) {
    const std::string deploy = installation + "/app/" + id + "/x86_64/stable/0123abcd";
    write(deploy + "/deploy", std::string("flathub\0\0\0\x08", 10) + std::string(200, 'g'));
    write(deploy + "/files/share/metainfo/" + id + ".metainfo.xml",
          "<?xml version=\"1.0\"?>\n<component type=\"desktop-application\"><id>" + id +
              "</id><name>Tool</name><summary>Does things</summary><description><p>" +
              std::string(2000, 'x') +
              "</p></description><releases><release version=\"1.2\" date=\"2026-01-01\"/><release "
              "version=\"1.1\"/></releases></component>\n");
    write(deploy + "/export/share/applications/" + id + ".desktop", desktopEntry(id));
    std::filesystem::create_directory_symlink("0123abcd",
                                              installation + "/app/" + id + "/x86_64/stable/active");
    std::filesystem::create_directory_symlink("x86_64/stable", installation + "/app/" + id + "/current");
}

double cpuMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

/// The first and the best of several listings, and the last inventory listed.
struct Listing {
    double first = 0;
    double best = 1e300;
    pelx::InstalledInventory inventory;
};

Listing listRuns(const pelx::ApplicationSources& sources, int runs) {
    using Clock = std::chrono::steady_clock;
    Listing listing;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        listing.inventory = pelx::InstalledInventory::discover(sources, "");
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (run == 0) listing.first = elapsed;
        listing.best = std::min(listing.best, elapsed);
    }
    return listing;
}

/// Lists a home holding "~/opt/Big/big" in a folder of `folders` folders (one hundred a
/// folder under "data"), once with one entry starting it and once with ten.
int programFolder(int folders, int runs) {
    char pattern[] = "/tmp/pelx-bench-programfolder-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string home = std::string(pattern) + "/home";
    write(home + "/opt/Big/big", "#!/bin/sh\n");
    int made = 0;
    for (int group = 0; made < folders; ++group) {
        const std::string top = home + "/opt/Big/data/" + std::to_string(group);
        std::filesystem::create_directories(top);
        ++made;
        for (int i = 1; i < 100 && made < folders; ++i, ++made)
            std::filesystem::create_directory(top + "/" + std::to_string(i));
    }
    const pelx::ApplicationSources sources = pelx::ApplicationSources::homeOnly(home);
    int written = 0;
    for (const int entries : {1, 10}) {
        for (; written < entries; ++written)
            write(sources.userDesktopFolder + "/big-" + std::to_string(written) + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Big\nExec=" + home + "/opt/Big/big --mode " +
                      std::to_string(written) + "\n");
        const Listing listing = listRuns(sources, runs);
        std::string taken;
        for (const pelx::InstalledApp& app : listing.inventory.apps)
            if (!app.companion.empty()) taken = app.companion;
        std::printf("program folder of %d folders, %d entr%s: first run %.1f ms, best of %d %.1f ms (%s)\n",
                    made, entries, entries == 1 ? "y" : "ies", listing.first, runs, listing.best,
                    taken == home + "/opt/Big" ? "taken whole" : "NOT taken whole");
    }
    std::filesystem::remove_all(pattern);
    return 0;
}

/// Lists homes of a quarter, a half and all of `largest` user desktop entries, entry i starting
/// "~/opt/appi/appi" (a folder of a few files): every tenth through a wrapper script in
/// "~/.local/bin", every tenth after that through "sh -c".
int homePrograms(int largest, int runs) {
    for (const int entries : {largest / 4, largest / 2, largest}) {
        char pattern[] = "/tmp/pelx-bench-homeprograms-XXXXXX";
        if (!::mkdtemp(pattern)) return 1;
        const std::string home = std::string(pattern) + "/home";
        const pelx::ApplicationSources sources = pelx::ApplicationSources::homeOnly(home);
        for (int i = 0; i < entries; ++i) {
            const std::string name = "app" + std::to_string(i);
            const std::string folder = home + "/opt/" + name;
            const std::string program = folder + "/" + name;
            write(program, "#!/bin/sh\nexec \"$(dirname \"$0\")/lib/" + name + ".bin\" \"$@\"\n");
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            write(folder + "/lib/" + name + ".bin", std::string(64, 'x'));
            write(folder + "/share/icon.png", std::string(64, 'x'));
            std::string exec = program + " %U";
            if (i % 10 == 3) {
                const std::string wrapper = home + "/.local/bin/" + name;
                write(wrapper, "#!/bin/sh\nexec " + program + " \"$@\"\n");
                std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
                exec = wrapper + " %U";
            } else if (i % 10 == 7) {
                exec = "sh -c \"cd " + folder + " && exec " + program + "\"";
            }
            write(sources.userDesktopFolder + "/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nIcon=" + name +
                      "\nCategories=Utility;\n");
        }
        const Listing listing = listRuns(sources, runs);
        const auto taken = std::ranges::count_if(listing.inventory.apps, [&](const pelx::InstalledApp& app) {
            return app.companion.starts_with(home + "/opt/app");
        });
        std::printf("%d entries: first run %.1f ms, best of %d %.1f ms (%td folders taken whole)\n", entries,
                    listing.first, runs, listing.best, taken);
        std::filesystem::remove_all(pattern);
    }
    return 0;
}

/// A launcher script of about 32 KiB as programs ship them: settings read from the home,
/// folders made, libraries and options put together, checks of the machine, then the program.
std::string wrapperScript(const std::string& name, const std::string& program) {
    std::string text = "#!/bin/sh\n# Starts " + name + " with its settings.\nAPP_DIR=\"$HOME/opt/" + name +
                       "\"\nCONFIG=\"${XDG_CONFIG_HOME:-$HOME/.config}/" + name + "\"\n";
    for (int block = 0; text.size() < 32 * 1024; ++block) {
        const std::string n = std::to_string(block);
        text += "if [ -f \"$CONFIG/option" + n + ".conf\" ]; then\n    OPTIONS=\"$OPTIONS --option" + n +
                "=$(cat \"$CONFIG/option" + n + ".conf\")\"\nfi\nmkdir -p \"$HOME/.cache/" + name + "/part" +
                n + "\"\nLD_LIBRARY_PATH=\"$APP_DIR/lib/part" + n +
                ":$LD_LIBRARY_PATH\"\n"
                "case \"$1\" in\n    --part" +
                n + ") shift; set -- --mode " + n +
                " \"$@\" ;;\nesac\n"
                "# Part " +
                n + " keeps its state in the cache folder made above.\n";
    }
    return text + "export LD_LIBRARY_PATH\nexec " + program + " $OPTIONS \"$@\"\n";
}

/// Lists the home of 2,000 entries, entry i starting "~/opt/appi/appi", alone and beside
/// `scripts` wrapper scripts of 32 KiB in "~/.local/bin", each run by one of the first entries.
int wrappers(int scripts, int runs) {
    constexpr int entries = 2'000;
    for (const int wrapped : {0, scripts}) {
        char pattern[] = "/tmp/pelx-bench-wrappers-XXXXXX";
        if (!::mkdtemp(pattern)) return 1;
        const std::string home = std::string(pattern) + "/home";
        const pelx::ApplicationSources sources = pelx::ApplicationSources::homeOnly(home);
        for (int i = 0; i < entries; ++i) {
            const std::string name = "app" + std::to_string(i);
            const std::string folder = home + "/opt/" + name;
            const std::string program = folder + "/" + name;
            write(program, std::string("\x7f"
                                       "ELF\x02\x01\x01",
                                       7) +
                               std::string(57, '\0'));
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            write(folder + "/share/icon.png", std::string(64, 'x'));
            std::string exec = program + " %U";
            if (i < wrapped) {
                const std::string wrapper = home + "/.local/bin/" + name;
                write(wrapper, wrapperScript(name, program));
                std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
                exec = wrapper + " %U";
            }
            write(sources.userDesktopFolder + "/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nIcon=" + name +
                      "\nCategories=Utility;\n");
        }
        const Listing listing = listRuns(sources, runs);
        const auto unread = std::ranges::count_if(
            listing.inventory.apps, [](const pelx::InstalledApp& app) { return app.programFolderUnread; });
        const auto taken = std::ranges::count_if(listing.inventory.apps, [&](const pelx::InstalledApp& app) {
            return app.companion.starts_with(home + "/opt/app");
        });
        std::printf(
            "%d entries, %d wrapper scripts of 32 KiB: first run %.1f ms, best of %d %.1f ms (%td folders "
            "taken whole, %td kept for an entry not read in full)\n",
            entries, wrapped, listing.first, runs, listing.best, taken, unread);
        std::filesystem::remove_all(pattern);
    }
    return 0;
}

/// Lists a home whose one entry runs a script naming paths `depth` folders deep, a few hundred
/// words of them, and half as deep.
int deep(int depth, int runs) {
    for (const int folders : {depth / 2, depth}) {
        char pattern[] = "/tmp/pelx-bench-deep-XXXXXX";
        if (!::mkdtemp(pattern)) return 1;
        const std::string home = std::string(pattern) + "/home";
        const pelx::ApplicationSources sources = pelx::ApplicationSources::homeOnly(home);
        std::string chain;
        std::filesystem::create_directories(home + "/deep");
        for (int i = 0; i < folders; ++i) {
            chain += "/d";
            std::filesystem::create_directory(home + "/deep" + chain);
        }
        std::string script = "#!/bin/sh\nD=\"$HOME/deep" + chain + "\"\n";
        for (int i = 0; i < 300; ++i)
            script += "test -e \"$D/file" + std::to_string(i) + "\" && echo found\n";
        script += "exec \"$HOME/opt/tool/tool\" \"$@\"\n";
        write(home + "/.local/bin/tool", script);
        std::filesystem::permissions(home + "/.local/bin/tool", std::filesystem::perms::owner_all);
        write(home + "/opt/tool/tool", std::string("\x7f"
                                                   "ELF\x02\x01\x01",
                                                   7) +
                                           std::string(57, '\0'));
        std::filesystem::permissions(home + "/opt/tool/tool", std::filesystem::perms::owner_all);
        write(sources.userDesktopFolder + "/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + home + "/.local/bin/tool\n");
        const Listing listing = listRuns(sources, runs);
        std::printf("paths %d folders deep, a script of %zu bytes: first run %.1f ms, best of %d %.1f ms\n",
                    folders, script.size(), listing.first, runs, listing.best);
        std::filesystem::remove_all(pattern);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    if (argc > 1 && std::string_view(argv[1]) == "--program-folder")
        return programFolder(argc > 2 ? std::atoi(argv[2]) : 100'000,
                             argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    if (argc > 1 && std::string_view(argv[1]) == "--wrappers")
        return wrappers(argc > 2 ? std::atoi(argv[2]) : 500, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    if (argc > 1 && std::string_view(argv[1]) == "--deep")
        return deep(argc > 2 ? std::atoi(argv[2]) : 1'000, argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
    if (argc > 1 && std::string_view(argv[1]) == "--home-programs")
        return homePrograms(argc > 2 ? std::atoi(argv[2]) : 2'000,
                            argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 300;
    const int flatpaks = argc > 2 ? std::atoi(argv[2]) : 100;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    char pattern[] = "/tmp/pelx-bench-linuxapps-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    pelx::ApplicationSources sources = pelx::ApplicationSources::homeOnly(root + "/home");
    sources.systemDesktopFolders = {root + "/usr/share/applications"};
    sources.systemFlatpak = root + "/var/lib/flatpak";
    for (int i = 0; i < entries; ++i)
        write(root + "/usr/share/applications/org.vendor" + std::to_string(i) + ".Tool.desktop",
              desktopEntry("Tool " + std::to_string(i)));
    for (int i = 0; i < flatpaks; ++i)
        flatpak(i % 2 ? sources.systemFlatpak : sources.userFlatpak, "org.flat" + std::to_string(i) + ".App");
    for (const std::string& installation : {sources.systemFlatpak, sources.userFlatpak})
        write(installation + "/repo/config",
              "[core]\nmode=bare-user-only\n\n[remote \"flathub\"]\n"
              "url=https://dl.flathub.org/repo/\ngpg-verify=true\nxa.title=Flathub\n");

    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double cold = 0;
    double best = 1e300;
    size_t found = 0;
    const double cpuBefore = cpuMilliseconds();
    for (int run = 0; run <= runs; ++run) {
        const auto start = Clock::now();
        found = pelx::InstalledInventory::discover(sources, "fr_CA").apps.size();
        const double elapsed = ms(Clock::now() - start);
        if (run == 0)
            cold = elapsed;
        else
            best = std::min(best, elapsed);
    }
    const double cpuPerRun = (cpuMilliseconds() - cpuBefore) / (runs + 1);
    std::printf("listing: %zu applications (%d desktop entries, %d Flatpaks)\n"
                "first run %.1f ms, best warm run %.1f ms, CPU %.1f ms per run\n",
                found, entries, flatpaks, cold, best, cpuPerRun);
    std::filesystem::remove_all(root);
    return 0;
}
