/*
 * Finds similar images in a scan tree: it chooses candidates, settles the mode from their number,
 * fingerprints them in parallel, then compares the prints and groups the matches. The steps pass a
 * `Run` along, in which candidates, paths and prints belong together by index, so their order must
 * not change between steps. `status_` is shared with other threads, carrying progress out and a
 * cancel request in.
 */
#include "ImageSimilarity/SimilarImageFinder.h"

#include <chrono>

#include "ImageSimilarity/DifferenceHash.h"
#include "ImageSimilarity/SimilarImageRun.h"
#include "Platform/Images/FeaturePrint.h"
#include "Platform/Images/GreyBitmap.h"
#include "Platform/Images/ImageDecoder.h"
#include "Platform/Process/ConcurrentLoop.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {
// The vector is always asked for, because a fingerprinter is given only a path and not the mode a
// run settles on.
SimilarImageFinder::SimilarImageFinder()
    : SimilarImageFinder([](const std::string& path) { return fingerprint(path, true); }) {}

SimilarImageFinder::SimilarImageFinder(Fingerprinter fingerprinter)
    : fingerprinter_(std::move(fingerprinter)) {}

void SimilarImageFinder::cancel() { status_.cancel(); }

SimilarProgress SimilarImageFinder::progress() const { return status_.progress(); }

void SimilarImageFinder::setState(int64_t done, int64_t total, const char* stage) {
    status_.update([&](SimilarProgress& state) { state = SimilarProgress{done, total, stage}; });
}

// Hash, flatness and vector all come from the thumbnail, while width and height come from the
// decoded image's own fields. An image that cannot be decoded gives nothing and is later counted
// as unreadable.
std::optional<SimilarImageFinder::Print> SimilarImageFinder::fingerprint(const std::string& path,
                                                                         bool withVector) {
    const std::optional<DecodedImage> decoded = ImageDecoder::decode(path);
    if (!decoded) return std::nullopt;
    Print print;
    const GreyBitmap bitmap = GreyBitmap::render(decoded->thumbnail);
    print.hash = differenceHash(bitmap);
    print.flat = isNearlyFlat(bitmap);
    print.width = decoded->width;
    print.height = decoded->height;
    if (withVector) print.vector = FeaturePrint::make(decoded->thumbnail);
    return print;
}

SimilarResult SimilarImageFinder::run(const ScanTree& tree, const SimilarImageOptions& options) {
    Run run{tree, options, options.mode, std::chrono::steady_clock::now(), {}, {}, {}};
    chooseCandidates(run);
    const auto count = static_cast<int64_t>(run.candidates.size());
    // A count equal to the limit is still thorough; one more image falls back to fast, and the
    // result reports the mode used.
    run.mode = options.mode == SimilarImageOptions::Mode::thorough && count <= options.thoroughLimit
                   ? SimilarImageOptions::Mode::thorough
                   : SimilarImageOptions::Mode::fast;

    setState(0, count, "fingerprint");
    fingerprintAll(run);
    // Leaves before the count below, which would take images skipped by the cancel for unreadable
    // ones.
    if (status_.isCancelled()) return finish(run, {}, 0);

    std::vector<AnchoredClusters::Pair> accepted = compare(run);
    int64_t unreadable = 0;
    for (const auto& print : run.prints) unreadable += print ? 0 : 1;
    return finish(run, groups(run, std::move(accepted)), unreadable);
}

void SimilarImageFinder::chooseCandidates(Run& run) const {
    const ScanTree& tree = run.tree;
    const std::vector<bool> leftOut = TreeQuery::leftOut(tree, false, run.options.places);
    const auto& extensions = SimilarImageOptions::extensions();
    constexpr NodeFlags excluded{NodeFlags::hardLinkDuplicate, NodeFlags::dataless};
    tree.forEachFile(run.options.under, [&](int32_t i, const ScanNode& node) {
        if (node.logicalSize < run.options.minimumSize || node.flags.intersects(excluded) ||
            leftOut[static_cast<size_t>(i)] || !extensions.contains(tree.fileExtension(i)))
            return;
        run.candidates.push_back(i);
    });
    // Built in candidate order and before the threads start, so each thread only has to look up
    // its path.
    run.paths.reserve(run.candidates.size());
    for (int32_t i : run.candidates) run.paths.push_back(tree.path(i));
}

void SimilarImageFinder::fingerprintAll(Run& run) {
    // Sized in full beforehand, so that each thread writes just its own element and the vector
    // never moves during the loop.
    run.prints.assign(run.candidates.size(), std::nullopt);
    // Decoder start-up belongs on one thread, before the loop's threads exist.
    ImageDecoder::start();
    concurrentPerform(run.candidates.size(), [&](size_t i) {
        // The remaining indices still come round after a cancel, but return at once and do not
        // count as done.
        if (status_.isCancelled()) return;
        run.prints[i] = fingerprinter_(run.paths[i]);
        // Unreadable images count as done too, so the progress can reach the total.
        status_.update([](SimilarProgress& state) { ++state.done; });
    });
}

SimilarResult SimilarImageFinder::finish(const Run& run, std::vector<SimilarGroup> groups,
                                         int64_t unreadable) const {
    SimilarResult result;
    // Checked again here because a cancel may arrive during comparison or grouping; the groups are
    // then dropped.
    if (!status_.isCancelled()) result.groups = std::move(groups);
    result.imagesExamined = static_cast<int64_t>(run.candidates.size());
    result.unreadable = unreadable;
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
    result.cancelled = status_.isCancelled();
    result.mode = run.mode;
    return result;
}

} // namespace pelx
