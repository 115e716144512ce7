// The comparison half of a search: pairs judged row by row, clustering, groups.
#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "Base/TextOrder.h"
#include "ImageSimilarity/SimilarImageFinder.h"
#include "ImageSimilarity/SimilarImageRun.h"
#include "Platform/Images/FeaturePrint.h"
#include "Platform/Process/ConcurrentLoop.h"

namespace pelx {
namespace {

constexpr int64_t progressStep = 64;

std::vector<int32_t> validPositions(const std::vector<std::optional<SimilarImageFinder::Print>>& prints) {
    std::vector<int32_t> valid;
    for (size_t p = 0; p < prints.size(); ++p)
        if (prints[p]) valid.push_back(static_cast<int32_t>(p));
    return valid;
}

} // namespace

std::optional<float> SimilarImageFinder::judge(int64_t bits, bool bothHashesZero, const VectorPair& vectors,
                                               const SimilarImageOptions& options,
                                               SimilarImageOptions::Mode mode) {
    const float hashScore = 1.0f - static_cast<float>(bits) / 32.0f;
    if (bits <= options.strongHashThreshold && !bothHashesZero) return hashScore;

    const auto [va, vb] = vectors();
    if (va.empty() || va.size() != vb.size()) return std::nullopt;
    const float distance = std::sqrt(FeaturePrint::distanceSquared(va, vb));
    const float featureScore = 1.0f - distance / (options.distanceThreshold + options.distanceThreshold);
    if (bits <= options.hashThreshold && distance <= options.distanceThreshold)
        return bothHashesZero ? featureScore : std::max(featureScore, hashScore);
    if (mode == SimilarImageOptions::Mode::thorough && distance <= options.cropDistanceThreshold)
        return featureScore;
    return std::nullopt;
}

std::span<const float> SimilarImageFinder::vector(Run& run, int32_t position) const {
    Print& print = *run.prints[static_cast<size_t>(position)];
    if (!print.vector) {
        const std::optional<Print> again = fingerprinter_(run.paths[static_cast<size_t>(position)], true);
        print.vector = again && again->vector ? *again->vector : std::vector<float>{};
    }
    return *print.vector;
}

int64_t SimilarImageFinder::countPairs(const Run& run, const std::vector<int32_t>& valid,
                                       std::vector<bool>& needsVector) const {
    const auto n = static_cast<int64_t>(valid.size());
    if (run.mode == SimilarImageOptions::Mode::thorough) return n * (n - 1) / 2;
    int64_t pairs = 0;
    for (size_t ai = 0; ai < valid.size(); ++ai) {
        if (status_.isCancelled()) return pairs;
        const uint64_t hashA = run.prints[static_cast<size_t>(valid[ai])]->hash;
        for (size_t bi = ai + 1; bi < valid.size(); ++bi) {
            const uint64_t hashB = run.prints[static_cast<size_t>(valid[bi])]->hash;
            const int bits = std::popcount(hashA ^ hashB);
            if (bits > run.options.hashThreshold) continue;
            ++pairs;
            if (bits > run.options.strongHashThreshold || (hashA == 0 && hashB == 0))
                needsVector[static_cast<size_t>(valid[ai])] = needsVector[static_cast<size_t>(valid[bi])] =
                    true;
        }
    }
    return pairs;
}

void SimilarImageFinder::prepareVectors(Run& run, const std::vector<bool>& needsVector) {
    std::vector<int32_t> positions;
    for (size_t p = 0; p < needsVector.size(); ++p)
        if (needsVector[p] && !run.prints[p]->vector) positions.push_back(static_cast<int32_t>(p));
    concurrentPerform(positions.size(), [&](size_t i) {
        if (status_.isCancelled()) return;
        (void)vector(run, positions[i]);
    });
}

std::vector<AnchoredClusters::Pair> SimilarImageFinder::compare(Run& run) {
    // Pairs are formed and judged one anchor row at a time, in the same order as a full pair
    // list would give, so memory does not grow with the number of pairs (thousands of blank
    // scans all hash alike) and cancel is seen at least once a row.
    const std::vector<int32_t> valid = validPositions(run.prints);
    std::vector<bool> needsVector(run.prints.size(), false);
    const int64_t total = countPairs(run, valid, needsVector);
    setState(0, total, "compare");
    prepareVectors(run, needsVector);

    std::vector<AnchoredClusters::Pair> accepted;
    const bool fast = run.mode == SimilarImageOptions::Mode::fast;
    int64_t k = 0;
    for (size_t ai = 0; ai < valid.size(); ++ai) {
        if (status_.isCancelled()) return accepted;
        const int32_t a = valid[ai];
        const uint64_t hashA = run.prints[static_cast<size_t>(a)]->hash;
        for (size_t bi = ai + 1; bi < valid.size(); ++bi) {
            const int32_t b = valid[bi];
            const uint64_t hashB = run.prints[static_cast<size_t>(b)]->hash;
            const int bits = std::popcount(hashA ^ hashB);
            if (fast && bits > run.options.hashThreshold) continue;
            if (k % progressStep == 0) {
                if (status_.isCancelled()) return accepted;
                status_.update([k](SimilarProgress& state) { state.done = k; });
            }
            ++k;
            const std::optional<float> score = judge(
                bits, hashA == 0 && hashB == 0,
                [&] {
                    return std::pair{vector(run, a), vector(run, b)};
                },
                run.options, run.mode);
            if (score) accepted.push_back({a, b, *score});
        }
    }
    return accepted;
}

std::vector<SimilarGroup> SimilarImageFinder::groups(Run& run,
                                                     std::vector<AnchoredClusters::Pair> accepted) const {
    // The score of a pair with an anchor is judged again rather than looked up: judging is
    // deterministic once the feature prints are in the table, and every pair that passed the
    // hash filter has had its prints computed while it was judged.
    const auto scoreOf = [&](int32_t x, int32_t y) -> std::optional<float> {
        const int32_t a = std::min(x, y), b = std::max(x, y);
        const uint64_t hashA = run.prints[static_cast<size_t>(a)]->hash;
        const uint64_t hashB = run.prints[static_cast<size_t>(b)]->hash;
        const int bits = std::popcount(hashA ^ hashB);
        if (run.mode == SimilarImageOptions::Mode::fast && bits > run.options.hashThreshold)
            return std::nullopt;
        return judge(
            bits, hashA == 0 && hashB == 0,
            [&] {
                return std::pair{vector(run, a), vector(run, b)};
            },
            run.options, run.mode);
    };
    AnchoredClusters clusters(run.candidates.size());
    clusters.build(std::move(accepted), scoreOf);
    std::map<int32_t, std::vector<int32_t>> members;
    for (int32_t p : validPositions(run.prints)) members[clusters.find(p)].push_back(p);

    std::vector<SimilarGroup> groups;
    std::vector<int64_t> totals;
    for (const auto& [root, positions] : members) {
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
        std::stable_sort(
            group.images.begin(), group.images.end(), [](const SimilarImage& l, const SimilarImage& r) {
                const int64_t areaL = l.pixelWidth * l.pixelHeight, areaR = r.pixelWidth * r.pixelHeight;
                return areaL != areaR ? areaL > areaR : textLess(l.path, r.path);
            });
        group.confidence = static_cast<double>(std::clamp(clusters.confidence(root), 0.0f, 1.0f));
        group.id =
            std::min_element(group.images.begin(), group.images.end(), [](const auto& l, const auto& r) {
                return textLess(l.path, r.path);
            })->path;
        int64_t total = 0;
        for (const SimilarImage& image : group.images) total += image.allocatedSize;
        groups.push_back(std::move(group));
        totals.push_back(total);
    }

    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) { return totals[l] > totals[r]; });
    std::vector<SimilarGroup> ordered;
    ordered.reserve(groups.size());
    for (size_t i : order) ordered.push_back(std::move(groups[i]));
    return ordered;
}

} // namespace pelx
