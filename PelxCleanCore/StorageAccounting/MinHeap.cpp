/*
 * Selects the largest hits with a bounded array heap. Insertion fills the free room first, then
 * replaces the smallest kept hit when a larger one arrives, each time moving one element until no
 * parent is larger than its children.
 */
#include "StorageAccounting/MinHeap.h"

#include <algorithm>
#include <utility>

namespace pelx {

// Raising a limit of 0 to 1 guarantees that a full heap has a top element to compare against.
MinHeap::MinHeap(size_t limit) : limit_(std::max<size_t>(limit, 1)) { hits_.reserve(limit_); }

void MinHeap::insert(const FileHit& hit) {
    if (hits_.size() < limit_) {
        hits_.push_back(hit);
        siftUp(hits_.size() - 1);
    } else if (hit.size > hits_.front().size) {
        // With limit 2, sizes 5, 3, 4 give [5], then [3, 5], then 4 replaces 3 for [4, 5].
        hits_.front() = hit;
        siftDown(0);
    }
}

void MinHeap::siftUp(size_t k) {
    while (k > 0) {
        const size_t parent = (k - 1) / 2;
        if (!(hits_[k].size < hits_[parent].size)) break;
        std::swap(hits_[k], hits_[parent]);
        k = parent;
    }
}

void MinHeap::siftDown(size_t k) {
    for (;;) {
        // Swapping with the smaller child keeps the other child no smaller than its new parent.
        size_t choice = k;
        const size_t left = 2 * k + 1;
        const size_t right = left + 1;
        if (left < hits_.size() && hits_[left].size < hits_[choice].size) choice = left;
        if (right < hits_.size() && hits_[right].size < hits_[choice].size) choice = right;
        if (choice == k) return;
        std::swap(hits_[k], hits_[choice]);
        k = choice;
    }
}

std::vector<FileHit> MinHeap::sortedDescending() const {
    // Sorting a copy leaves the heap order intact, so insertion can go on afterwards.
    std::vector<FileHit> sorted = hits_;
    std::sort(sorted.begin(), sorted.end(), [](const FileHit& a, const FileHit& b) {
        return a.size != b.size ? a.size > b.size : a.node < b.node;
    });
    return sorted;
}

} // namespace pelx
