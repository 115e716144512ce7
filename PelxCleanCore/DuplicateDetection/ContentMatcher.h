#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Files/FileIdentity.h"

namespace pelx {

/// Reads files of one size side by side and digests each distinct content once. The files are
/// read together, chunk by chunk, and split into sets of identical bytes as soon as their bytes
/// differ; each set feeds one SHA-256, so equal files cost one digest plus byte comparisons
/// instead of one digest each. Every file of a set gets the set's digest: the SHA-256 of its
/// contents, as if the file had been digested alone.
///
/// Threading: `match` may run on any number of threads at once, each with its own files.
class ContentMatcher {
public:
    struct File {
        enum class Outcome {
            digested,   ///< read to its end; `digest` holds its SHA-256 (32 raw bytes)
            unique,     ///< no other file of a complete set shares its contents: left unread from there
            unreadable, ///< cannot be opened as a regular file, size changed, a read failed, or cancelled
        };
        Outcome outcome = Outcome::unreadable;
        std::string digest;
        FileIdentity identity; ///< the file the path led to, once opened
    };

    /// Files read at once by one `match`: callers split larger sets of candidates.
    static constexpr size_t maximumFiles = 16;
    /// Bytes read from each file per step: small enough that a set's chunks, compared and then
    /// digested, stay in the processor's cache (1 MiB steps measured a third slower).
    static constexpr size_t chunkSize = size_t{64} << 10;

    /// Matches the files at `paths` (at most `maximumFiles`), each expected to hold `size`
    /// bytes at opening and at the end. `complete`: these are all the candidates of that size, so
    /// a file that no other matches any more cannot be a duplicate and is read no further.
    /// `isCancelled` is asked before each step; once it answers true no file is read again and the
    /// files not finished are unreadable. `onBytes` gets the length of every read.
    [[nodiscard]] static std::vector<File> match(std::span<const std::string> paths, int64_t size,
                                                 bool complete, const std::function<bool()>& isCancelled,
                                                 const std::function<void(int)>& onBytes);
};

} // namespace pelx
