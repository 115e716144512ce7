#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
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
/// mount's answer, each path's place, each real folder it walked through with its owner and each
/// name it found missing in one, so a path under a folder walked before is looked at from there,
/// and one under a name found missing is not looked at on the disk again: a batch's work grows
/// with the folders it meets, not with how deep its paths lie nor with how many lie under a
/// missing folder (`steps`). Not for use by two threads at once; make one per batch.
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
    /// The deepest real folder this resolver walked through that the path of `components` starts
    /// with as text, and how many of them it spells: no link lies on the way to it. "" and 0 when
    /// none.
    [[nodiscard]] std::pair<std::string, size_t> walkedBefore(const std::vector<std::string>& components);
    /// The path components looked at on the disk so far, and the folders and missing names tried
    /// as the start of a walk: the work of the batch.
    [[nodiscard]] size_t steps() const { return steps_; }

private:
    [[nodiscard]] bool answers(const std::string& path);
    /// The deepest mount at or above `path` as text; null when none.
    [[nodiscard]] const MountTable::Entry* holding(const std::string& path);
    [[nodiscard]] std::optional<Place> walk(const std::string& path);
    /// The owner of the real folder `walked` ("" is the root), remembered when it was walked.
    [[nodiscard]] std::optional<uid_t> ownerOf(const std::string& walked);

    /// Hashes a folder's path and a view of one alike, so a prefix is looked up without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    Sources sources_;
    std::optional<MountTable> mounts_; ///< read at the first look
    std::map<std::string, bool> answered_;
    std::unordered_map<std::string, std::optional<Place>, TextHash, std::equal_to<>> places_;
    /// Real folders walked, as text, by their owner: no link, "." or ".." in them, their mount asked.
    std::unordered_map<std::string, uid_t, TextHash, std::equal_to<>> folders_;
    /// Names found missing (or under no folder) in a real place walked, as text, by the owner of
    /// that place: a path through one is missing from there.
    std::unordered_map<std::string, uid_t, TextHash, std::equal_to<>> missing_;
    size_t steps_ = 0;
};

} // namespace pelx::platform
