// Similar-image benchmark helper, driven by Bench/compare-similar.sh.
//
//   similar_images corpus <photos folder> <corpus folder> [scale]
//       Makes 12 copies of every photograph (PNG or JPEG) in the photos folder, first enlarged
//       `scale` times (1 by default) to stand in for camera-sized originals: recompressed,
//       resized, cropped, re-encoded and re-oriented, named <photo>__<variant>.<ext>, so the
//       photograph each file comes from is the part of its name before "__".
//   similar_images many <photos folder> <corpus folder> <count>
//       Writes `count` JPEG pictures of 320 × 240 pixels, windows cut from the photographs at
//       positions that differ from picture to picture, for the memory of a large search.
//   similar_images find <folder> fast|thorough
//       Scans the folder, searches it and prints each group on one line, paths separated by
//       tabs; the wall time of the scan and of the search, and the process's peak resident
//       size, go to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <vips/vips.h>

#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanTree.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "Platform/Images/ImageDecoder.h"
#include "Support/ImageCopies.h"

namespace {

using pelx::ScanTree;

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int makeCorpus(const std::string& photos, const std::string& corpus, double scale) {
    pelx::ImageDecoder::start();
    using pelx::test::croppedBy, pelx::test::resizedBy, pelx::test::unchanged;
    const std::vector<std::pair<const char*, pelx::test::ImageChange>> variants = {
        {"orig.png", unchanged},
        {"q20.jpg[Q=20]", unchanged},
        {"q50.jpg[Q=50]", unchanged},
        {"q85.jpg[Q=85]", unchanged},
        {"half.jpg[Q=80]", resizedBy(0.5)},
        {"third.png", resizedBy(0.35)},
        {"x75.webp[Q=75]", resizedBy(0.75)},
        {"crop5.png", croppedBy(5)},
        {"crop10.jpg[Q=85]", croppedBy(10)},
        {"turned.jpg[Q=90]", pelx::test::turnedWithOrientation},
        {"copy.tif", unchanged},
        {"half.gif", resizedBy(0.5)},
    };
    int made = 0;
    for (const std::string& name : filesIn(photos)) {
        const std::string stem = name.substr(0, name.find('.'));
        VipsImage* in = vips_image_new_from_file((photos + "/" + name).c_str(), nullptr);
        if (!in) continue;
        if (scale != 1.0) {
            VipsImage* large = resizedBy(scale)(in);
            g_object_unref(in);
            if (!large) continue;
            in = large;
        }
        for (const auto& [suffix, change] : variants) {
            VipsImage* out = change(in);
            if (!out) continue;
            const std::string path = corpus + "/" + stem + "__" + suffix;
            if (vips_image_write_to_file(out, path.c_str(), nullptr) == 0) ++made;
            g_object_unref(out);
        }
        g_object_unref(in);
    }
    std::fprintf(stderr, "%d images\n", made);
    return made > 0 ? 0 : 1;
}

int makeMany(const std::string& photos, const std::string& corpus, int count) {
    pelx::ImageDecoder::start();
    std::vector<VipsImage*> sources;
    for (const std::string& name : filesIn(photos))
        if (VipsImage* in = vips_image_new_from_file((photos + "/" + name).c_str(), nullptr)) {
            VipsImage* larger = pelx::test::resizedBy(2.0)(in); // room for many windows
            g_object_unref(in);
            if (larger) sources.push_back(larger);
        }
    if (sources.empty()) return 1;
    constexpr int width = 320, height = 240;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        VipsImage* source = sources[static_cast<size_t>(i) % sources.size()];
        const int step = i / static_cast<int>(sources.size());
        const int x = step * 37 % std::max(1, source->Xsize - width);
        const int y = step * 53 % std::max(1, source->Ysize - height);
        VipsImage* window = nullptr;
        if (vips_extract_area(source, &window, x, y, std::min(width, source->Xsize),
                              std::min(height, source->Ysize), nullptr))
            continue;
        const std::string path = corpus + "/p" + std::to_string(100000 + i) + ".jpg[Q=85]";
        if (vips_image_write_to_file(window, path.c_str(), nullptr) == 0) ++made;
        g_object_unref(window);
    }
    for (VipsImage* source : sources) g_object_unref(source);
    std::fprintf(stderr, "%d images\n", made);
    return made == count ? 0 : 1;
}

int find(const std::string& folder, pelx::SimilarImageOptions::Mode mode) {
    pelx::ScanOptions scanOptions;
    pelx::FileScanner scanner(folder, scanOptions);
    const pelx::ScanResult scan = scanner.run();
    const ScanTree& tree = *scan.tree;

    pelx::SimilarImageOptions options;
    options.mode = mode;
    options.minimumSize = 0; // the peer looks at every file, whatever its size
    const auto start = std::chrono::steady_clock::now();
    pelx::SimilarImageFinder finder;
    const pelx::SimilarResult result = finder.run(tree, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& group : result.groups) {
        for (size_t i = 0; i < group.images.size(); ++i)
            std::printf("%s%s", i ? "\t" : "", group.images[i].path.c_str());
        std::printf("\n");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "scan %.3f s; %s: %lld images, %lld unreadable, %zu groups, %.3f s; peak %.1f MB\n",
                 scan.duration, std::string(rawValue(result.mode)).c_str(),
                 static_cast<long long>(result.imagesExamined), static_cast<long long>(result.unreadable),
                 result.groups.size(), seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "corpus") == 0)
        return makeCorpus(argv[2], argv[3], argc == 5 ? std::atof(argv[4]) : 1.0);
    if (argc == 5 && std::strcmp(argv[1], "many") == 0) return makeMany(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "find") == 0) {
        const auto mode = pelx::similarImageModeFromRawValue(argv[3]);
        if (mode) return find(argv[2], *mode);
    }
    std::fprintf(stderr,
                 "usage: similar_images corpus <photos> <corpus> [scale] | many <photos> <corpus> <count> |\n"
                 "       find <folder> fast|thorough\n");
    return 2;
}
