#pragma once

#include <cstddef>
#include <vector>

#include "StorageAccounting/FileHit.h"

namespace pelx {

/// Keeps the `limit` largest hits seen, as a min-heap on size in array form (the smallest kept
/// size at the top), so a query over millions of files holds only the best candidates. A hit
/// equal to the smallest kept size never replaces it: among equal sizes the earliest inserted
/// stay. A plain value owned by one query at a time.
class MinHeap {
public:
    /// An empty heap keeping at most `limit` hits (at least 1); its storage is reserved now.
    explicit MinHeap(size_t limit);

    /// Keeps `hit` while there is room, else only when it is strictly larger than the top.
    void insert(const FileHit& hit);
    /// True when `limit` hits are kept.
    [[nodiscard]] bool isFull() const { return hits_.size() >= limit_; }
    /// The smallest kept size; only meaningful when not empty.
    [[nodiscard]] int64_t smallest() const { return hits_.front().size; }
    [[nodiscard]] size_t limit() const { return limit_; }
    /// The kept hits in heap order.
    [[nodiscard]] const std::vector<FileHit>& hits() const { return hits_; }
    /// The kept hits by size descending, equal sizes by node ascending.
    [[nodiscard]] std::vector<FileHit> sortedDescending() const;

private:
    void siftUp(size_t k);
    void siftDown(size_t k);

    size_t limit_;
    std::vector<FileHit> hits_;
};

} // namespace pelx
