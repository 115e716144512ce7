// The comparison half of a search: pairs judged row by row, clustering, groups.
#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "Base/TextOrder.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "ImageSimilarity/SimilarImageRun.h"
#include "Platform/Images/FeaturePrint.h"

namespace pelx {
namespace {

// Pairs judged between two progress updates and between the cancel tests inside a row.
constexpr int64_t progressStep = 64;

// Positions come out ascending, and the code below relies on it: `compare` forms each pair with
// `a` < `b`, and the members of a cluster keep candidate order. They index `candidates`, `paths`
// and `prints`, not the returned list.
std::vector<int32_t> validPositions(const std::vector<std::optional<SimilarImageFinder::Print>>& prints) {
    std::vector<int32_t> valid;
    for (size_t p = 0; p < prints.size(); ++p)
        if (prints[p]) valid.push_back(static_cast<int32_t>(p));
    return valid;
}

/// A print's feature print; empty when it has none.
std::span<const float> featurePrint(const SimilarImageFinder::Print& print) {
    // The span only views the vector inside `print`, so the print must outlive it. A missing
    // vector and an empty one look alike from here on, and `judge` rejects both.
    return print.vector ? std::span<const float>(*print.vector) : std::span<const float>();
}

} // namespace

// The hash rule comes first so that a clear match never calls `vectors`; the looser rules follow,
// and a pair that meets none is rejected.
std::optional<float> SimilarImageFinder::judge(int64_t bits, bool featuresOnly, const VectorPair& vectors,
                                               const SimilarImageOptions& options,
                                               SimilarImageOptions::Mode mode) {
    // Equal hashes score 1, 4 differing bits 0.875 and 12 bits 0.625.
    const float hashScore = 1.0f - static_cast<float>(bits) / 32.0f;
    if (bits <= options.strongHashThreshold && !featuresOnly) return hashScore;

    const auto [va, vb] = vectors();
    // The distance needs two vectors of the same length. An empty pair would also have distance 0
    // and pass as a perfect match.
    if (va.empty() || va.size() != vb.size()) return std::nullopt;
    const float distance = std::sqrt(FeaturePrint::distanceSquared(va, vb));
    // With the default threshold 0.36 the divisor is 0.72: a distance of 0.18 scores 0.75, and one
    // at the threshold 0.5.
    const float featureScore = 1.0f - distance / (options.distanceThreshold + options.distanceThreshold);
    // A distance that is not a number fails this comparison and the next, so it ends in a
    // rejection. The better score counts: 8 bits at distance 0.36 give max(0.5, 0.75) = 0.75.
    if ((featuresOnly || bits <= options.hashThreshold) && distance <= options.distanceThreshold)
        return featuresOnly ? featureScore : std::max(featureScore, hashScore);
    // The hash lends no support here, hence a separate limit on the distance. At the default 0.25
    // the score is about 0.65.
    if (mode == SimilarImageOptions::Mode::thorough && distance <= options.cropDistanceThreshold)
        return featureScore;
    return std::nullopt;
}

// Must apply the same filter as `compare`, or the progress total would not match the pairs judged
// there.
int64_t SimilarImageFinder::countPairs(const Run& run, const std::vector<int32_t>& valid) const {
    const auto n = static_cast<int64_t>(valid.size());
    // Each unordered pair counts once: 4 readable pictures make 6 pairs, none or one make 0.
    if (run.mode == SimilarImageOptions::Mode::thorough) return n * (n - 1) / 2;
    int64_t pairs = 0;
    for (size_t ai = 0; ai < valid.size(); ++ai) {
        // The partial count does no harm: the flag stays set, so `compare` stops at its first row.
        if (status_.isCancelled()) return pairs;
        const uint64_t hashA = run.prints[static_cast<size_t>(valid[ai])]->hash;
        for (size_t bi = ai + 1; bi < valid.size(); ++bi)
            if (std::popcount(hashA ^ run.prints[static_cast<size_t>(valid[bi])]->hash) <=
                run.options.hashThreshold)
                ++pairs;
    }
    return pairs;
}

std::optional<float> SimilarImageFinder::judgePair(const Run& run, int32_t a, int32_t b, int64_t bits) {
    const Print& printA = *run.prints[static_cast<size_t>(a)];
    const Print& printB = *run.prints[static_cast<size_t>(b)];
    // A hash of 0 on one side only still counts as evidence; both must be 0, or one picture flat,
    // to leave the decision to the feature prints.
    return judge(
        bits, printA.flat || printB.flat || (printA.hash == 0 && printB.hash == 0),
        [&] {
            return std::pair{featurePrint(printA), featurePrint(printB)};
        },
        run.options, run.mode);
}

std::vector<AnchoredClusters::Pair> SimilarImageFinder::compare(const Run& run) {
    // Pairs are formed and judged one anchor row at a time, in the same order as a full pair
    // list would give, so memory does not grow with the number of pairs (thousands of blank
    // scans all hash alike) and cancel is seen at least once a row.
    const std::vector<int32_t> valid = validPositions(run.prints);
    // In fast mode the count takes a pass of its own over all hashes, because the total must be
    // known before judging starts.
    setState(0, countPairs(run, valid), "compare");

    std::vector<AnchoredClusters::Pair> accepted;
    const bool fast = run.mode == SimilarImageOptions::Mode::fast;
    int64_t k = 0;
    for (size_t ai = 0; ai < valid.size(); ++ai) {
        if (status_.isCancelled()) return accepted;
        const int32_t a = valid[ai];
        const uint64_t hashA = run.prints[static_cast<size_t>(a)]->hash;
        for (size_t bi = ai + 1; bi < valid.size(); ++bi) {
            const int32_t b = valid[bi];
            const int bits = std::popcount(hashA ^ run.prints[static_cast<size_t>(b)]->hash);
            // Skipped before `k` is raised, so `k` numbers only the pairs that are judged.
            if (fast && bits > run.options.hashThreshold) continue;
            // Holds for the first pair too. With 130 pairs, `done` takes the values 0, 64 and 128.
            if (k % progressStep == 0) {
                if (status_.isCancelled()) return accepted;
                status_.update([k](SimilarProgress& state) { state.done = k; });
            }
            ++k;
            if (const std::optional<float> score = judgePair(run, a, b, bits))
                accepted.push_back({a, b, *score});
        }
    }
    return accepted;
}

std::vector<SimilarGroup> SimilarImageFinder::groups(const Run& run,
                                                     std::vector<AnchoredClusters::Pair> accepted) const {
    // The score of a pair with an anchor is judged again rather than looked up: judging is
    // deterministic and cheap once every feature print is in the table.
    const auto scoreOf = [&](int32_t x, int32_t y) -> std::optional<float> {
        // Restores the order in which `compare` judged the pair, since the arguments may arrive
        // either way round.
        const int32_t a = std::min(x, y), b = std::max(x, y);
        const int bits = std::popcount(run.prints[static_cast<size_t>(a)]->hash ^
                                       run.prints[static_cast<size_t>(b)]->hash);
        // Repeats the filter of `compare`. Without it a flat picture 20 bits away could be
        // accepted here on feature prints alone, though fast mode never judged that pair.
        if (run.mode == SimilarImageOptions::Mode::fast && bits > run.options.hashThreshold)
            return std::nullopt;
        return judgePair(run, a, b, bits);
    };
    // Sized by all candidates, not only the readable ones, because pairs carry candidate
    // positions.
    AnchoredClusters clusters(run.candidates.size());
    clusters.build(std::move(accepted), scoreOf);
    // An ordered map fixes the sequence of groups, which later decides between groups of equal
    // total.
    std::map<int32_t, std::vector<int32_t>> members;
    for (int32_t p : validPositions(run.prints)) members[clusters.find(p)].push_back(p);

    std::vector<SimilarGroup> groups;
    std::vector<int64_t> totals;
    for (const auto& [root, positions] : members) {
        // A picture that matched nothing is alone in its cluster and is no group.
        if (positions.size() < 2) continue;
        SimilarGroup group;
        for (int32_t p : positions) {
            const auto position = static_cast<size_t>(p);
            const int32_t node = run.candidates[position];
            const ScanNode scanned = run.tree[node];
            const Print& print = *run.prints[position];
            group.images.push_back({node, run.paths[position], print.width, print.height, scanned.logicalSize,
                                    scanned.allocatedSize, Date(std::chrono::seconds(scanned.modified))});
        }
        // Largest pixel area first, so 4000 x 3000 precedes 2000 x 1500. A picture of unknown size
        // has area 0 and goes last; equal areas are ordered by path.
        std::stable_sort(
            group.images.begin(), group.images.end(), [](const SimilarImage& l, const SimilarImage& r) {
                const int64_t areaL = l.pixelWidth * l.pixelHeight, areaR = r.pixelWidth * r.pixelHeight;
                return areaL != areaR ? areaL > areaR : textLess(l.path, r.path);
            });
        group.confidence = static_cast<double>(std::clamp(clusters.confidence(root), 0.0f, 1.0f));
        // The first path in text order, not the first image shown, so the id does not depend on
        // picture sizes.
        group.id =
            std::min_element(group.images.begin(), group.images.end(), [](const auto& l, const auto& r) {
                return textLess(l.path, r.path);
            })->path;
        int64_t total = 0;
        for (const SimilarImage& image : group.images) total += image.allocatedSize;
        groups.push_back(std::move(group));
        totals.push_back(total);
    }

    // Sorting indices instead of groups keeps each group paired with its entry in `totals`.
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return totals[l] > totals[r]; });
    std::vector<SimilarGroup> ordered;
    ordered.reserve(groups.size());
    // Each index occurs once in `order`, so no group is moved from twice.
    for (size_t i : order) ordered.push_back(std::move(groups[i]));
    return ordered;
}

} // namespace pelx
