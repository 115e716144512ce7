#include "DuplicateDetection/ContentMatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "DuplicateDetection/Sha256Stream.h"
#include "Platform/Files/ContentFile.h"

namespace pelx {

namespace {

using Outcome = ContentMatcher::File::Outcome;

/// Files still read together because their bytes so far are the same, with the digest of those
/// bytes.
struct Matching {
    std::unique_ptr<Sha256Stream> digest;
    std::vector<size_t> members;
};

/// Fills `into` from `offset`; false when the file ends first or a read fails (EINTR retried).
bool readFully(const ContentFile& file, std::span<std::byte> into, int64_t offset,
               const std::function<void(int)>& onBytes) {
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t count = file.readAt(into.subspan(done), offset + static_cast<int64_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<size_t>(count);
        onBytes(static_cast<int>(count));
    }
    return true;
}

/// True when the file holds nothing past `size` (it did not grow while it was read).
bool endsAt(const ContentFile& file, int64_t size) {
    std::byte probe[1];
    for (;;) {
        const ssize_t count = file.readAt(probe, size);
        if (count < 0 && errno == EINTR) continue;
        return count == 0;
    }
}

/// One chunk buffer per file for each thread, kept for the thread's life: workers match many
/// sets each.
std::span<std::byte> threadBuffers(size_t files) {
    thread_local std::vector<std::byte> buffers;
    if (buffers.size() < files * ContentMatcher::chunkSize) buffers.resize(files * ContentMatcher::chunkSize);
    return buffers;
}

} // namespace

std::vector<ContentMatcher::File> ContentMatcher::match(std::span<const std::string> paths, int64_t size,
                                                        bool complete,
                                                        const std::function<bool()>& isCancelled,
                                                        const std::function<void(int)>& onBytes) {
    std::vector<File> files(paths.size());
    if (paths.size() > maximumFiles || isCancelled()) return files;
    std::vector<std::optional<ContentFile>> open(paths.size());
    Matching first{std::make_unique<Sha256Stream>(), {}};
    for (size_t i = 0; i < paths.size(); ++i) {
        std::optional<ContentFile> file = ContentFile::open(paths[i]);
        if (!file || file->size() != size) continue;
        files[i].identity = {static_cast<uint64_t>(file->device()), static_cast<uint64_t>(file->inode())};
        file->advise(ContentFile::Access::sequential);
        open[i] = std::move(file);
        first.members.push_back(i);
    }
    const std::span<std::byte> buffers = threadBuffers(paths.size());
    const auto bufferOf = [&](size_t member) { return buffers.subspan(member * chunkSize, chunkSize); };

    std::vector<Matching> sets;
    if (!first.members.empty()) sets.push_back(std::move(first));
    for (int64_t offset = 0; offset < size && !sets.empty();) {
        if (isCancelled()) return files; // every file not finished stays unreadable
        const auto length = static_cast<size_t>(std::min<int64_t>(chunkSize, size - offset));
        std::vector<Matching> next;
        for (Matching& set : sets) {
            std::erase_if(set.members, [&](size_t member) {
                if (readFully(*open[member], bufferOf(member).first(length), offset, onBytes)) return false;
                open[member].reset(); // shrunk, or a read failed: stays unreadable
                return true;
            });
            // Split by this chunk's bytes. The first part goes on with the set's digest; every
            // other part starts from a copy of it, taken before the chunk is fed.
            std::vector<Matching> parts;
            for (const size_t member : set.members) {
                const auto same = std::ranges::find_if(parts, [&](const Matching& part) {
                    return std::memcmp(bufferOf(part.members.front()).data(), bufferOf(member).data(),
                                       length) == 0;
                });
                if (same != parts.end()) {
                    same->members.push_back(member);
                } else if (parts.empty()) {
                    parts.push_back({std::move(set.digest), {member}});
                } else {
                    auto digest = std::make_unique<Sha256Stream>();
                    digest->continueFrom(*parts.front().digest);
                    parts.push_back({std::move(digest), {member}});
                }
            }
            for (Matching& part : parts) {
                part.digest->feed(bufferOf(part.members.front()).first(length));
                if (complete && part.members.size() == 1) {
                    files[part.members.front()].outcome = Outcome::unique;
                    open[part.members.front()].reset();
                    continue;
                }
                next.push_back(std::move(part));
            }
        }
        sets = std::move(next);
        offset += static_cast<int64_t>(length);
    }
    for (Matching& set : sets) {
        const Sha256Stream::Digest digest = set.digest->finish();
        for (const size_t member : set.members) {
            // A file that grew past its scanned size cannot match.
            if (!endsAt(*open[member], size)) continue;
            files[member].outcome = Outcome::digested;
            files[member].digest.assign(reinterpret_cast<const char*>(digest.data()), digest.size());
        }
    }
    return files;
}

} // namespace pelx
