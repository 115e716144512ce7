/*
 * Feeds small lists of scored pairs among four images to AnchoredClusters and checks which images
 * end up together and with what confidence. Each table row gives the accepted pairs and the
 * expected clusters; the test body builds the clusters, regroups the images by root and compares
 * the result regardless of cluster order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ImageSimilarity/AnchoredClusters.h"

namespace pelx {
namespace {

using Pair = AnchoredClusters::Pair;
constexpr int32_t P = 0, Q = 1, R = 2, S = 3;

struct ClusterCase {
    const char* name;
    std::vector<Pair> accepted;
    std::vector<std::pair<std::set<int32_t>, float>> clusters; ///< members and confidence
};

class AnchoredClustersTest : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(AnchoredClustersTest, GroupsAroundAnchors) {
    const ClusterCase& c = GetParam();
    std::map<std::pair<int32_t, int32_t>, float> scores;
    // Keys keep the pair as written while the lookup below sorts its two images, so a row must
    // list the smaller number first.
    for (const Pair& p : c.accepted) scores[{p.a, p.b}] = p.score;
    AnchoredClusters clusters(4);
    clusters.build(c.accepted, [&](int32_t x, int32_t y) -> std::optional<float> {
        const auto found = scores.find({std::min(x, y), std::max(x, y)});
        return found == scores.end() ? std::nullopt : std::optional<float>(found->second);
    });
    std::map<int32_t, std::set<int32_t>> members;
    for (int32_t p = 0; p < 4; ++p) members[clusters.find(p)].insert(p);
    std::vector<std::pair<std::set<int32_t>, float>> got;
    // Images left alone form sets of one, which the table does not list.
    for (const auto& [root, set] : members)
        if (set.size() >= 2) got.emplace_back(set, clusters.confidence(root));
    // With equal counts and distinct expected sets, finding each wanted set below also rules out
    // extra clusters.
    ASSERT_EQ(got.size(), c.clusters.size());
    for (const auto& want : c.clusters) {
        bool found = false;
        for (const auto& [set, confidence] : got)
            if (set == want.first) {
                found = true;
                EXPECT_FLOAT_EQ(confidence, want.second);
            }
        EXPECT_TRUE(found);
    }
}

// In JoinThroughAnchor, P–Q at 0.9 founds on P; Q–R at 0.8 then brings in R because P–R exists,
// and the confidence drops to that pair's 0.7. Without P–R, as in the first row, R stays out.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchoredClustersTest,
    ::testing::Values(
        ClusterCase{"ChainWithoutAnchorPairStops", {{P, Q, 0.9f}, {Q, R, 0.8f}}, {{{P, Q}, 0.9f}}},
        ClusterCase{"JoinThroughAnchor", {{P, Q, 0.9f}, {Q, R, 0.8f}, {P, R, 0.7f}}, {{{P, Q, R}, 0.7f}}},
        ClusterCase{"ClustersNeverMerge",
                    {{P, Q, 0.95f}, {R, S, 0.9f}, {Q, R, 0.8f}},
                    {{{P, Q}, 0.95f}, {{R, S}, 0.9f}}},
        // Sorted by score first: R–S (0.9) founds on R before P–Q is seen.
        ClusterCase{"BestScoreFirst", {{P, Q, 0.7f}, {R, S, 0.9f}}, {{{P, Q}, 0.7f}, {{R, S}, 0.9f}}},
        // Q is anchored at P; R joins through its own pair with the anchor, at that pair's score.
        ClusterCase{"LaterMemberJoinsAtAnchorScore",
                    {{P, Q, 0.95f}, {P, R, 0.66f}, {Q, R, 0.9f}},
                    {{{P, Q, R}, 0.66f}}},
        ClusterCase{"SecondImageIsAnchor", {{Q, R, 0.9f}, {P, Q, 0.8f}}, {{{P, Q, R}, 0.8f}}},
        ClusterCase{"Nothing", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelx
