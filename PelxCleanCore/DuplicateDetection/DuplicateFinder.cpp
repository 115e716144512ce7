#include "DuplicateDetection/DuplicateFinder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

#include "Base/TextCodec.h"
#include "DuplicateDetection/ContentMatcher.h"
#include "DuplicateDetection/PathOrder.h"
#include "FileScanner/ScanTree.h"
#include "Platform/Process/ConcurrentLoop.h"
#include "StorageAccounting/TreeQuery.h"

namespace pelx {

namespace {

using Stage = DuplicateProgress::Stage;

/// A file's identity on the machine: inode numbers repeat across devices.
using FileKey = std::pair<int32_t, uint64_t>;
/// Further hard-link names (`hardLinkDuplicate` nodes) by the identity of their file, in the
/// order met.
using LinkMap = std::map<FileKey, std::vector<int32_t>>;

/// Size plus sample or full digest: the key that keeps candidates together.
struct SampleKey {
    int64_t size;
    std::string digest;
    friend bool operator==(const SampleKey&, const SampleKey&) = default;
};

struct SampleKeyHash {
    size_t operator()(const SampleKey& key) const noexcept {
        return std::hash<std::string>{}(key.digest) ^
               (std::hash<int64_t>{}(key.size) * 0x9e3779b97f4a7c15ULL);
    }
};

/// Reading is I/O-bound and a few readers already saturate a disk; more threads only make the
/// heads seek. Half the processors, between 2 and 6.
int automaticWorkerCount() {
    const int processors = availableProcessors();
    if (processors >= 12) return 6;
    if (processors >= 4) return processors / 2;
    return 2;
}

/// Workers read in the background while the user works: their disk reads yield to everyone
/// else's (best-effort class, lowest level). Their CPU priority is left alone: they are at most
/// half the processors, and a lower nice value would let any busy process stall the search.
void lowerThreadIoPriority() {
    constexpr int whoProcess = 1; // IOPRIO_WHO_PROCESS; a thread id names one thread
    constexpr int classBestEffort = 2;
    constexpr int classShift = 13;
    constexpr int lowestLevel = 7;
    (void)::syscall(SYS_ioprio_set, whoProcess, ::gettid(), (classBestEffort << classShift) | lowestLevel);
}

/// Keeps the groups of two or more and lists their members as work, largest size first so the
/// longest reads start early and no worker is left with a big file at the end.
template <typename Key, typename Hash>
std::vector<std::pair<int64_t, int32_t>>
flattenShared(const std::unordered_map<Key, std::vector<int32_t>, Hash>& map, auto sizeOf) {
    std::vector<const std::pair<const Key, std::vector<int32_t>>*> kept;
    for (const auto& entry : map)
        if (entry.second.size() >= 2) kept.push_back(&entry);
    std::ranges::stable_sort(kept, [&](const auto* a, const auto* b) {
        if (sizeOf(a->first) != sizeOf(b->first)) return sizeOf(a->first) > sizeOf(b->first);
        return a->second.front() < b->second.front();
    });
    std::vector<std::pair<int64_t, int32_t>> items;
    for (const auto* entry : kept)
        for (const int32_t node : entry->second) items.emplace_back(sizeOf(entry->first), node);
    return items;
}

DuplicateFile makeFile(const ScanTree& tree, int32_t index, std::vector<std::string> hardLinkPaths) {
    const ScanNode node = tree[index];
    const auto clone = tree.cloneIDs().find(index);
    return DuplicateFile{
        .node = index,
        .path = tree.path(index),
        .modified = Date(std::chrono::seconds(node.modified)),
        .allocatedSize = node.allocatedSize,
        .privateSize = node.privateSize,
        .fileID = node.fileID,
        .mayShareBlocks = node.flags.contains(NodeFlags::mayShareBlocks),
        .cloneID = clone == tree.cloneIDs().end() ? 0 : clone->second,
        .hardLinkPaths = std::move(hardLinkPaths),
    };
}

/// The group of `nodes`, whose size and full digest are `key`: files in path order, each
/// counted hard link naming its further names met by the search, those the tree knows and
/// those found to open the same file (`namesRead`, by node).
DuplicateGroup makeGroup(const ScanTree& tree, const SampleKey& key, const std::vector<int32_t>& nodes,
                         const LinkMap& furtherNames,
                         const std::map<int32_t, std::vector<int32_t>>& namesRead) {
    std::vector<std::pair<std::string, DuplicateFile>> keyed;
    for (const int32_t node : nodes) {
        std::vector<std::string> linkPaths;
        if (tree[node].flags.contains(NodeFlags::hardLinked)) {
            const auto further = furtherNames.find({tree.device(node), tree[node].fileID});
            if (further != furtherNames.end())
                for (const int32_t link : further->second) linkPaths.push_back(tree.path(link));
        }
        if (const auto read = namesRead.find(node); read != namesRead.end())
            for (const int32_t link : read->second) linkPaths.push_back(tree.path(link));
        DuplicateFile file = makeFile(tree, node, std::move(linkPaths));
        keyed.emplace_back(pathOrderKey(file.path), std::move(file));
    }
    std::ranges::sort(keyed, [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.path < b.second.path;
    });
    DuplicateGroup group{.digest = TextCodec::hexEncoded(key.digest), .logicalSize = key.size, .files = {}};
    for (auto& entry : keyed) group.files.push_back(std::move(entry.second));
    return group;
}

} // namespace

struct DuplicateFinder::Links {
    LinkMap furtherNames;
};

DuplicateFinder::DuplicateFinder(Sampler sampler)
    : sampler_(sampler ? std::move(sampler) : Sampler(sampleHash)) {}

void DuplicateFinder::cancel() { status_.cancel(); }

DuplicateProgress DuplicateFinder::progress() const { return status_.progress(); }

void DuplicateFinder::enterStage(Stage stage, int filesTotal) {
    status_.update([&](DuplicateProgress& state) {
        state.stage = stage;
        state.filesTotal = filesTotal;
        state.filesDone = 0;
    });
}

void DuplicateFinder::recordUnreadable(const std::string& path) {
    status_.update([&](DuplicateProgress&) {
        if (!status_.isCancelled()) unreadable_.push_back(path);
    });
}

DuplicateResult DuplicateFinder::run(const ScanTree& tree, const DuplicateOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    DuplicateResult result;

    Links links;
    const std::vector<WorkItem> candidates = groupBySize(tree, options, links);
    result.candidates = static_cast<int>(candidates.size());
    const int workers = options.workers > 0 ? options.workers : automaticWorkerCount();

    enterStage(Stage::sampling, result.candidates);
    const std::vector<WorkItem> sampled = sample(tree, candidates, workers);

    enterStage(Stage::hashing, static_cast<int>(sampled.size()));
    std::vector<DuplicateGroup> groups = hash(tree, sampled, workers, links);
    std::ranges::sort(groups, DuplicateGroup::precedes);

    status_.update([&](DuplicateProgress& state) {
        state.stage = Stage::done;
        result.unreadable = unreadable_;
        result.bytesHashed = state.bytesHashed;
        result.cancelled = status_.isCancelled();
    });
    if (!result.cancelled) result.groups = std::move(groups);
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::vector<DuplicateFinder::WorkItem>
DuplicateFinder::groupBySize(const ScanTree& tree, const DuplicateOptions& options, Links& links) const {
    // An index kept from another tree must not walk outside this one.
    if (options.under < 0 || options.under >= tree.count()) return {};
    const std::vector<bool> leftOut =
        TreeQuery::leftOut(tree, options.includePackageContents, options.places);
    const int64_t minimumSize = std::max<int64_t>(options.minimumSize, 1);

    std::unordered_map<int64_t, std::vector<int32_t>> bySize;
    tree.forEachFile(options.under, [&](int32_t index, const ScanNode& node) {
        if (node.logicalSize < minimumSize) return;
        if (node.flags.contains(NodeFlags::dataless)) return;
        if (leftOut[static_cast<size_t>(index)]) return;
        if (node.flags.contains(NodeFlags::hardLinkDuplicate)) {
            links.furtherNames[{tree.device(index), node.fileID}].push_back(index);
            return;
        }
        bySize[node.logicalSize].push_back(index);
    });

    std::vector<WorkItem> items;
    for (const auto& [size, node] : flattenShared(bySize, [](int64_t size) { return size; }))
        items.push_back({size, node});
    return items;
}

std::vector<DuplicateFinder::WorkItem>
DuplicateFinder::sample(const ScanTree& tree, const std::vector<WorkItem>& items, int workers) {
    const auto samples = parallelMap(items, workers, [&](const WorkItem& item) -> std::optional<std::string> {
        if (item.size <= unsampledSize) return std::string();
        const std::string path = tree.path(item.node);
        std::optional<std::string> sampled = sampler_(path, item.size);
        if (!sampled) recordUnreadable(path);
        return sampled;
    });

    std::unordered_map<SampleKey, std::vector<int32_t>, SampleKeyHash> bySample;
    for (size_t i = 0; i < items.size(); ++i)
        if (samples[i]) bySample[{items[i].size, *samples[i]}].push_back(items[i].node);

    std::vector<WorkItem> survivors;
    for (const auto& [size, node] : flattenShared(bySample, [](const SampleKey& key) { return key.size; }))
        survivors.push_back({size, node});
    return survivors;
}

std::vector<DuplicateGroup> DuplicateFinder::hash(const ScanTree& tree, const std::vector<WorkItem>& items,
                                                  int workers, const Links& links) {
    // Files of one size are matched together, in units of at most ContentMatcher::maximumFiles
    // (runs of one size lie together in `items`; a longer run is cut into near-equal units).
    std::vector<WorkItem> units;
    std::vector<size_t> starts;
    for (size_t begin = 0; begin < items.size();) {
        size_t end = begin + 1;
        while (end < items.size() && items[end].size == items[begin].size) ++end;
        const size_t parts = (end - begin + ContentMatcher::maximumFiles - 1) / ContentMatcher::maximumFiles;
        for (size_t part = 0; part < parts; ++part) {
            const size_t start = begin + (end - begin) * part / parts;
            units.push_back(items[start]);
            starts.push_back(start);
        }
        begin = end;
    }
    starts.push_back(items.size());

    // One slot per item, each written only by the thread that matches the item's unit.
    std::vector<ContentMatcher::File> matched(items.size());
    (void)parallelMap(units, workers, [&](const WorkItem& unit) -> std::optional<std::string> {
        const auto index = static_cast<size_t>(&unit - units.data());
        const size_t begin = starts[index];
        const size_t end = starts[index + 1];
        std::vector<std::string> paths;
        for (size_t i = begin; i < end; ++i) paths.push_back(tree.path(items[i].node));
        // The unit holds every candidate of its size unless its run was cut.
        const bool complete = (begin == 0 || items[begin - 1].size != unit.size) &&
                              (end == items.size() || items[end].size != unit.size);
        std::vector<ContentMatcher::File> files;
        try {
            files =
                ContentMatcher::match(paths, unit.size, complete, status_.cancelTest(), [this](int bytes) {
                    status_.update([&](DuplicateProgress& state) { state.bytesHashed += bytes; });
                });
        } catch (const std::bad_alloc&) {
            files.assign(paths.size(), {}); // no memory for the digests: every file unread
        }
        for (size_t i = begin; i < end; ++i) {
            if (files[i - begin].outcome == ContentMatcher::File::Outcome::unreadable)
                recordUnreadable(paths[i - begin]);
            matched[i] = std::move(files[i - begin]);
        }
        // The loop counts the unit as one.
        status_.update(
            [&](DuplicateProgress& state) { state.filesDone += static_cast<int>(end - begin) - 1; });
        return std::nullopt;
    });

    // Two names that opened one file are not two copies, even where the tree says otherwise (linked
    // after the scan, or the same folder reached twice): the first stands for the file and the
    // other becomes its further name, so nothing offers a copy whose removal frees nothing.
    std::map<std::pair<uint64_t, uint64_t>, int32_t> firstNameOf;
    std::map<int32_t, std::vector<int32_t>> namesRead;
    std::unordered_map<SampleKey, std::vector<int32_t>, SampleKeyHash> byDigest;
    for (size_t i = 0; i < items.size(); ++i) {
        if (matched[i].outcome != ContentMatcher::File::Outcome::digested) continue;
        const FileIdentity& identity = matched[i].identity;
        const auto [first, isNew] = firstNameOf.try_emplace({identity.device, identity.inode}, items[i].node);
        if (isNew)
            byDigest[{items[i].size, matched[i].digest}].push_back(items[i].node);
        else
            namesRead[first->second].push_back(items[i].node);
    }

    std::vector<DuplicateGroup> groups;
    for (const auto& [key, nodes] : byDigest)
        if (nodes.size() >= 2) groups.push_back(makeGroup(tree, key, nodes, links.furtherNames, namesRead));
    return groups;
}

std::vector<std::optional<std::string>>
DuplicateFinder::parallelMap(const std::vector<WorkItem>& items, int workers, const Transform& transform) {
    std::vector<std::optional<std::string>> results(items.size());
    concurrentPerform(items.size(),
                      [&](size_t index) {
                          if (status_.isCancelled()) return;
                          results[index] = transform(items[index]);
                          status_.update([](DuplicateProgress& state) { ++state.filesDone; });
                      },
                      {.workers = workers, .threadSetup = lowerThreadIoPriority});
    return results;
}

} // namespace pelx
