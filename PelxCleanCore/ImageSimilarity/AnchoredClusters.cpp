/*
 * Takes the accepted pairs best first and lets each found a cluster, add one image to a cluster or
 * change nothing. `anchor_` decides who may join, while `parent_` links the members to the root
 * under which `confidence_` is kept. That root need not be the anchor, so a confidence is looked
 * up through `find`.
 */
#include "ImageSimilarity/AnchoredClusters.h"

#include <algorithm>
#include <numeric>

namespace pelx {

AnchoredClusters::AnchoredClusters(size_t positions)
    : parent_(positions), confidence_(positions, 1.0f), anchor_(positions, none) {
    std::iota(parent_.begin(), parent_.end(), 0);
}

int32_t AnchoredClusters::find(int32_t x) {
    while (parent_[static_cast<size_t>(x)] != x) {
        parent_[static_cast<size_t>(x)] = parent_[static_cast<size_t>(parent_[static_cast<size_t>(x)])];
        x = parent_[static_cast<size_t>(x)];
    }
    return x;
}

void AnchoredClusters::join(int32_t x, int32_t y, float score) {
    const int32_t rx = find(x);
    const int32_t ry = find(y);
    // Read before the roots are linked, so the lower confidence of both sides survives: a cluster
    // at 0.9 joined with 0.8 drops to 0.8.
    const float c = std::min(confidence_[static_cast<size_t>(ry)], confidence_[static_cast<size_t>(rx)]);
    if (rx != ry) parent_[static_cast<size_t>(rx)] = ry;
    confidence_[static_cast<size_t>(find(x))] = std::min(score, c);
}

void AnchoredClusters::build(std::vector<Pair> accepted, const ScoreOf& scoreOf) {
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Pair& l, const Pair& r) { return l.score > r.score; });

    for (const auto& [a, b, s] : accepted) {
        int32_t& anchorOfA = anchor_[static_cast<size_t>(a)];
        int32_t& anchorOfB = anchor_[static_cast<size_t>(b)];
        if (anchorOfA == none && anchorOfB == none) {
            anchorOfA = a, anchorOfB = a;
            join(a, b, s);
        } else if (anchorOfA == none && anchorOfB == b) {
            anchorOfA = b;
            join(a, b, s);
        } else if (anchorOfA == none) {
            const int32_t anchor = anchorOfB;
            // `b` is a member but not the anchor, so this pair's own score does not count. Without
            // an accepted pair with the anchor, `a` stays free for a later pair.
            if (const std::optional<float> score = scoreOf(a, anchor)) {
                anchorOfA = anchor;
                join(anchor, a, *score);
            }
        } else if (anchorOfB == none && anchorOfA == a) {
            anchorOfB = a;
            join(a, b, s);
        } else if (anchorOfB == none) {
            const int32_t anchor = anchorOfA;
            if (const std::optional<float> score = scoreOf(anchor, b)) {
                anchorOfB = anchor;
                join(anchor, b, *score);
            }
        }
    }
}

} // namespace pelx
