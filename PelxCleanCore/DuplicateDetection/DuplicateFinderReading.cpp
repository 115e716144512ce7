// The finder's file reading: the three-window sample and the full digest.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "DuplicateDetection/DuplicateFinder.h"
#include "DuplicateDetection/Sha256Stream.h"
#include "Platform/Files/ContentFile.h"

namespace pelx {

namespace {

/// Full hashing reads in 1 MiB chunks: large enough that system calls cost nothing beside the
/// digest, small enough to stay in the L2 cache of most processors.
constexpr size_t chunkSize = size_t{1} << 20;
constexpr size_t chunkAlignment = 16'384;

/// One chunk buffer per thread for its lifetime: workers hash many files each, and the digest
/// does not depend on which buffer held the bytes. Empty when memory is short.
std::span<std::byte> chunkBuffer() {
    struct Free {
        void operator()(std::byte* p) const { std::free(p); }
    };
    thread_local const std::unique_ptr<std::byte, Free> buffer(
        static_cast<std::byte*>(std::aligned_alloc(chunkAlignment, chunkSize)));
    return buffer ? std::span<std::byte>(buffer.get(), chunkSize) : std::span<std::byte>();
}

/// One digest context per thread, restarted for every file.
Sha256Stream& threadDigest() {
    thread_local Sha256Stream digest;
    digest.restart();
    return digest;
}

std::string bytesOf(const Sha256Stream::Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

} // namespace

std::optional<std::string> DuplicateFinder::sampleHash(const std::string& path, int64_t size) {
    std::optional<ContentFile> file = ContentFile::open(path);
    if (!file || file->size() != size) return std::nullopt;
    file->advise(ContentFile::Access::random);

    const int64_t middle = size < sampleWindow ? 0 : size / 2 - sampleWindow / 2;
    const int64_t end = std::max<int64_t>(size - sampleWindow, 0);
    Sha256Stream& digest = threadDigest();
    std::array<std::byte, sampleWindow> window{};
    for (const int64_t offset : {int64_t{0}, middle, end}) {
        const ssize_t count = file->readAt(window, offset);
        if (count < 0) return std::nullopt;
        digest.feed(std::span(window).first(static_cast<size_t>(count)));
    }
    return bytesOf(digest.finish());
}

std::optional<std::string> DuplicateFinder::fullHash(const std::string& path,
                                                     std::optional<int64_t> expectedSize,
                                                     const std::function<bool()>& isCancelled,
                                                     const std::function<void(int)>& onBytes) {
    FileIdentity identity;
    return fullHash(path, expectedSize, isCancelled, onBytes, identity);
}

std::optional<std::string> DuplicateFinder::fullHash(const std::string& path,
                                                     std::optional<int64_t> expectedSize,
                                                     const std::function<bool()>& isCancelled,
                                                     const std::function<void(int)>& onBytes,
                                                     FileIdentity& identity) {
    std::optional<ContentFile> file = ContentFile::open(path);
    if (!file || (expectedSize && file->size() != *expectedSize)) return std::nullopt;
    identity = {static_cast<uint64_t>(file->device()), static_cast<uint64_t>(file->inode())};
    const std::span<std::byte> buffer = chunkBuffer();
    if (buffer.empty() || isCancelled()) return std::nullopt;
    file->advise(ContentFile::Access::sequential);

    Sha256Stream& digest = threadDigest();
    int64_t total = 0;
    while (true) {
        const ssize_t count = file->readAt(buffer, total);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) {
            if (expectedSize && total != *expectedSize) return std::nullopt;
            return bytesOf(digest.finish());
        }
        digest.feed(buffer.first(static_cast<size_t>(count)));
        total += count;
        onBytes(static_cast<int>(count));
        // A file that grew past its scanned size cannot match; stop reading it.
        if ((expectedSize && total > *expectedSize) || isCancelled()) return std::nullopt;
    }
}

} // namespace pelx
