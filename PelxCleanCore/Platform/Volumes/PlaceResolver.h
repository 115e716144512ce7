#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Platform/Volumes/FileSystemSpace.h"
#include "Platform/Volumes/MountTable.h"

namespace pelx::platform {

/// Follows every symbolic link of absolute paths to the place they lead, the way the kernel
/// would, without ever waiting on a file system that does not answer: before the first look inside
/// a mount that may hang (`MountTable::mayHang`) its capacity is asked off the calling thread, and
/// a mount that has not answered within the time-out leaves every path through it unresolved.
/// File systems known to answer are looked at directly.
///
/// One object serves one batch of paths: it reads the mount table once and remembers each
/// mount's answer and each path's place. Not for use by two threads at once; make one per batch.
class PlaceResolver {
public:
    /// Where a path leads.
    struct Place {
        /// Absolute, without links, "." or ".." components; when a component does not exist,
        /// it and what follows are kept as written (tidied as text).
        std::string path;
        bool exists = false;
        bool isFolder = false; ///< exists and is a folder
        /// The owner of the place, or, when it does not exist, of the nearest folder above it
        /// that does (the folder it would be made in).
        uid_t owner = 0;

        friend bool operator==(const Place&, const Place&) = default;
    };

    /// Where the mounts are read from and how a mount that may hang is asked; tests replace them.
    struct Sources {
        std::string procRoot = "/proc"; ///< mounts from `<procRoot>/self/mountinfo`
        /// How a mount that may hang is asked, through `FileSystemSpace::within`. Empty: none is
        /// asked, each reads as silent at once (a resolver that must never wait for a disk, not
        /// even for another thread's query of it).
        FileSystemSpace::Query space = FileSystemSpace::of;
        std::chrono::milliseconds timeout = FileSystemSpace::networkTimeout;
        /// Not read here: udev's links naming block devices, `<devDiskRoot>/by-uuid`, for those
        /// who look at the mounts this resolver reads (`DiskUuid`).
        std::string devDiskRoot = "/dev/disk";
    };

    PlaceResolver();
    explicit PlaceResolver(Sources sources);

    /// Where `path` leads. Nothing when `path` is not absolute, leads through more than 40 links,
    /// meets an error other than a missing component (a folder it may not search, an I/O error),
    /// or goes through a mount that did not answer.
    [[nodiscard]] std::optional<Place> resolve(const std::string& path);

    /// Asks at once, within one time-out, every mount that may hang holding one of `paths` as
    /// text and not asked yet, so that later looks through them wait for none. Any path may go
    /// through a link to another mount: that one is asked at its first look, as ever.
    void askAtOnce(const std::vector<std::string>& paths);

    /// The mount table this resolver reads (once, at the first call or look), as text: nothing
    /// of a mount is asked.
    [[nodiscard]] const MountTable& mounts();
    /// What this resolver was made with.
    [[nodiscard]] const Sources& sources() const { return sources_; }

private:
    [[nodiscard]] bool answers(const std::string& path);
    /// The deepest mount at or above `path` as text; null when none.
    [[nodiscard]] const MountTable::Entry* holding(const std::string& path);
    [[nodiscard]] std::optional<Place> walk(const std::string& path);

    Sources sources_;
    std::optional<MountTable> mounts_; ///< read at the first look
    std::map<std::string, bool> answered_;
    std::map<std::string, std::optional<Place>> places_;
};

} // namespace pelx::platform
