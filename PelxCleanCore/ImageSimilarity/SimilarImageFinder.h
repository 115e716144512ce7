#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "ImageSimilarity/AnchoredClusters.h"
#include "ImageSimilarity/SimilarImageOptions.h"
#include "ImageSimilarity/SimilarProgress.h"
#include "ImageSimilarity/SimilarResult.h"
#include "Workers/WorkerStatus.h"

namespace pelx {

/// Finds pictures in a scanned tree that look alike although their bytes differ (re-encoded,
/// recompressed, resized copies and, in thorough mode, crops), in two stages: fingerprints of
/// every candidate in parallel, then pairs compared by difference hash and feature print and
/// clustered around anchor images into groups.
///
/// Each picture is decoded once per search, in either mode: its fingerprint is made with the
/// feature print, since decoding is the cost and the feature print of a thumbnail already in
/// memory is cheap (under a tenth of a decode). The table of fingerprints therefore holds about
/// 750 bytes a readable picture for the whole search (a 64-byte `Print` and its 672-byte
/// feature print on the heap), 7.5 MB for 10,000 pictures, besides each picture's path.
///
/// One finder serves one search: its cancel flag, once set, stays set. Threading: `run` blocks
/// its caller and spreads the fingerprints over a concurrent loop; `progress` and `cancel` keep
/// the worker contract of Workers/WorkerStatus.h (any thread, any time; the lock guards only the
/// snapshot and is never held while an image is read). The cancel test comes before every image
/// and every 64th pair. The tree is only read, on the calling thread; it must not change while
/// `run` works.
class SimilarImageFinder {
public:
    /// The fingerprint of one image.
    struct Print {
        uint64_t hash = 0;  ///< difference hash
        int64_t width = 0;  ///< displayed width, 0 when the size could not be read
        int64_t height = 0; ///< displayed height, 0 when the size could not be read
        /// Feature print: nothing = not asked for; empty = none could be made.
        std::optional<std::vector<float>> vector;
        /// The picture is nearly flat (`isNearlyFlat`): its hash says nothing about it.
        bool flat = false;

        friend bool operator==(const Print&, const Print&) = default;
    };

    /// Makes the fingerprint of the file at a path with its feature print (a print without one
    /// counts as having none); nothing when the file cannot be read as an image. Called from
    /// several threads at once.
    using Fingerprinter = std::function<std::optional<Print>(const std::string& path)>;
    /// Gives the two feature prints of a pair.
    using VectorPair = std::function<std::pair<std::span<const float>, std::span<const float>>()>;

    /// A finder that fingerprints with `fingerprint`, feature print included.
    SimilarImageFinder();
    /// A finder that fingerprints through `fingerprinter` (a seam for tests).
    explicit SimilarImageFinder(Fingerprinter fingerprinter);
    SimilarImageFinder(const SimilarImageFinder&) = delete;
    SimilarImageFinder& operator=(const SimilarImageFinder&) = delete;

    /// Sets the cancel flag for good. Any thread, any time, also before `run`.
    void cancel();
    /// A copy of the progress snapshot. Any thread.
    [[nodiscard]] SimilarProgress progress() const;

    /// Searches the tree's candidate images as `options` say and returns the groups found. Never
    /// fails as a whole: unreadable images are counted, a cancelled search returns no groups.
    /// Call once per finder.
    [[nodiscard]] SimilarResult run(const ScanTree& tree, const SimilarImageOptions& options);

    /// The fingerprint of the image file at `path` (difference hash, displayed size and, when
    /// `withVector`, the feature print, empty when none could be made); nothing when the file
    /// cannot be read as an image. Any thread, any number at once.
    [[nodiscard]] static std::optional<Print> fingerprint(const std::string& path, bool withVector);

    /// The score of a pair with hash distance `bits` (nothing = rejected), in 32-bit floats:
    /// accepted on the hash alone at or below the strong threshold, otherwise by feature-print
    /// distance as the options and the effective `mode` say. With `featuresOnly` (the hashes say
    /// nothing: either picture is nearly flat, or both hashes are 0) the hash neither accepts nor
    /// scores: the pair is judged as a hash-close one on its feature prints alone. `vectors` is
    /// called at most once, only when the feature prints are needed. Empty or unequal feature
    /// prints, and a distance that is not a number, reject. Pure apart from `vectors`.
    [[nodiscard]] static std::optional<float> judge(int64_t bits, bool featuresOnly,
                                                    const VectorPair& vectors,
                                                    const SimilarImageOptions& options,
                                                    SimilarImageOptions::Mode mode);

private:
    struct Run;

    void setState(int64_t done, int64_t total, const char* stage);

    void chooseCandidates(Run& run) const;
    void fingerprintAll(Run& run);
    /// Judges the pairs row by row; the accepted pairs in judging order.
    [[nodiscard]] std::vector<AnchoredClusters::Pair> compare(const Run& run);
    /// `judge` on the positions `a` < `b`, whose hashes are `bits` apart, with their prints.
    [[nodiscard]] static std::optional<float> judgePair(const Run& run, int32_t a, int32_t b, int64_t bits);
    /// The number of pairs to judge.
    [[nodiscard]] int64_t countPairs(const Run& run, const std::vector<int32_t>& valid) const;
    [[nodiscard]] std::vector<SimilarGroup> groups(const Run& run,
                                                   std::vector<AnchoredClusters::Pair> accepted) const;
    [[nodiscard]] SimilarResult finish(const Run& run, std::vector<SimilarGroup> groups,
                                       int64_t unreadable) const;

    WorkerStatus<SimilarProgress> status_;
    Fingerprinter fingerprinter_;
};

} // namespace pelx
