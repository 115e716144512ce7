#pragma once

#include <cstdint>
#include <string>

namespace pelx {

/// A snapshot of a similar-image search. Stage "fingerprint": `done` images of `total`
/// candidates fingerprinted. Stage "compare": `done` is the index of the pair being judged (it
/// advances in steps of 64 and does not reach `total`), `total` the number of pairs to judge.
/// The stage texts are identifiers for the screens, not shown as they stand.
struct SimilarProgress {
    int64_t done = 0;
    int64_t total = 0;
    std::string stage = "fingerprint";

    friend bool operator==(const SimilarProgress&, const SimilarProgress&) = default;
};

} // namespace pelx
