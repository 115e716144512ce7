#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pelx {

/// Groups accepted image pairs into clusters founded on anchor images. Pairs are taken best
/// score first (equal scores in the order they were accepted); an image joins a cluster only
/// through an accepted pair with that cluster's anchor, two clusters never merge, and an image
/// belongs to at most one cluster. Each cluster's confidence is the lowest score by which one of
/// its images joined. Used on one thread, for one run.
class AnchoredClusters {
public:
    /// One accepted pair of positions (a < b) with its score.
    struct Pair {
        int32_t a;
        int32_t b;
        float score;
    };

    /// The score of an accepted pair of positions (either order), nothing when the pair was
    /// not accepted. Asked instead of keeping a map of every accepted pair, which would take
    /// several times the memory of the list itself.
    using ScoreOf = std::function<std::optional<float>(int32_t, int32_t)>;

    /// Clusters over positions 0 ..< positions, each its own cluster at the start.
    explicit AnchoredClusters(size_t positions);

    /// Clusters `accepted` (in the order the pairs were accepted); `scoreOf` must agree with it.
    /// Call once.
    void build(std::vector<Pair> accepted, const ScoreOf& scoreOf);

    /// The root of the cluster of `position` (path halving).
    [[nodiscard]] int32_t find(int32_t position);
    /// The confidence of the cluster whose root is `root`; 1 for an image in no cluster.
    [[nodiscard]] float confidence(int32_t root) const { return confidence_[static_cast<size_t>(root)]; }

private:
    static constexpr int32_t none = -1;

    void join(int32_t x, int32_t y, float score);

    std::vector<int32_t> parent_;
    std::vector<float> confidence_;
    std::vector<int32_t> anchor_;
};

} // namespace pelx
