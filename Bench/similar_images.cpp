// Similar-image benchmark helper, driven by Bench/compare-similar.sh.
//
//   similar_images corpus <photos folder> <corpus folder> [scale]
//       Makes 12 copies of every photograph (PNG or JPEG) in the photos folder, first enlarged
//       `scale` times (1 by default) to stand in for camera-sized originals: recompressed,
//       resized, cropped, re-encoded and re-oriented, named <photo>__<variant>.<ext>, so the
//       photograph each file comes from is the part of its name before "__".
//   similar_images find <folder> fast|thorough
//       Scans the folder, searches it and prints each group on one line, paths separated by
//       tabs; the wall time of the scan and of the search goes to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <vips/vips.h>

#include "FileScanner/FileScanner.h"
#include "FileScanner/ScanTree.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "Platform/Images/ImageDecoder.h"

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

using Change = std::function<VipsImage*(VipsImage*)>;

VipsImage* resized(VipsImage* in, double scale) {
    VipsImage* out = nullptr;
    return vips_resize(in, &out, scale, nullptr) == 0 ? out : nullptr;
}

VipsImage* cropped(VipsImage* in, int percent) {
    VipsImage* out = nullptr;
    const int dx = in->Xsize * percent / 100, dy = in->Ysize * percent / 100;
    return vips_extract_area(in, &out, dx, dy, in->Xsize - 2 * dx, in->Ysize - 2 * dy, nullptr) == 0
               ? out
               : nullptr;
}

VipsImage* same(VipsImage* in) {
    g_object_ref(in);
    return in;
}

VipsImage* turned(VipsImage* in) {
    VipsImage* rotated = nullptr;
    if (vips_rot(in, &rotated, VIPS_ANGLE_D270, nullptr)) return nullptr;
    VipsImage* out = nullptr;
    const int failed = vips_copy(rotated, &out, nullptr);
    g_object_unref(rotated);
    if (failed) return nullptr;
    vips_image_set_int(out, VIPS_META_ORIENTATION, 6);
    return out;
}

int makeCorpus(const std::string& photos, const std::string& corpus, double scale) {
    pelx::ImageDecoder::start();
    const std::vector<std::pair<const char*, Change>> variants = {
        {"orig.png", same},
        {"q20.jpg[Q=20]", same},
        {"q50.jpg[Q=50]", same},
        {"q85.jpg[Q=85]", same},
        {"half.jpg[Q=80]", [](VipsImage* in) { return resized(in, 0.5); }},
        {"third.png", [](VipsImage* in) { return resized(in, 0.35); }},
        {"x75.webp[Q=75]", [](VipsImage* in) { return resized(in, 0.75); }},
        {"crop5.png", [](VipsImage* in) { return cropped(in, 5); }},
        {"crop10.jpg[Q=85]", [](VipsImage* in) { return cropped(in, 10); }},
        {"turned.jpg[Q=90]", turned},
        {"copy.tif", same},
        {"half.gif", [](VipsImage* in) { return resized(in, 0.5); }},
    };
    int made = 0;
    for (const std::string& name : filesIn(photos)) {
        const std::string stem = name.substr(0, name.find('.'));
        VipsImage* in = vips_image_new_from_file((photos + "/" + name).c_str(), nullptr);
        if (!in) continue;
        if (scale != 1.0) {
            VipsImage* large = resized(in, scale);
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
    std::fprintf(stderr, "scan %.3f s; %s: %lld images, %lld unreadable, %zu groups, %.3f s\n", scan.duration,
                 std::string(rawValue(result.mode)).c_str(), static_cast<long long>(result.imagesExamined),
                 static_cast<long long>(result.unreadable), result.groups.size(), seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "corpus") == 0)
        return makeCorpus(argv[2], argv[3], argc == 5 ? std::atof(argv[4]) : 1.0);
    if (argc == 4 && std::strcmp(argv[1], "find") == 0) {
        const auto mode = pelx::similarImageModeFromRawValue(argv[3]);
        if (mode) return find(argv[2], *mode);
    }
    std::fprintf(stderr,
                 "usage: similar_images corpus <photos> <corpus> [scale] | find <folder> fast|thorough\n");
    return 2;
}
