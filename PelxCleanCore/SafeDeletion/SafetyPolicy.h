#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Platform/Volumes/PlaceResolver.h"

namespace pelx {

/// The fixed list of places the system never removes, whatever the user selected. `evaluate`
/// answers, for one path, whether it may ever be deleted and if not why. It reads the file system
/// only to resolve the folder a path lies in against the program's own places, and never fails: a
/// refusal is a value with a localised reason. Besides the rules
/// written for the other platform's layout it protects the Linux system areas, the homes under
/// /home and /var/home, volume mount points under /media, /run/media and /mnt, the XDG user
/// folders themselves, the login keyrings (in the data folder the home's Trash follows too) and
/// every trash directory with its files/ and info/ folders (items strictly inside a files/ folder
/// stay allowed). A folder that holds a credential folder or a keyring is refused with that
/// place's own reason. The insides of installed applications it is given (Flatpak installation
/// folders, Snap images) are refused too, with everything in them and every folder holding one:
/// their package tool removes them. So are the program's own places it is given (`OwnPlaces`:
/// its history file with the files beside it that carry its name, its data and configuration
/// folders), with every folder holding one, however a path reaches them: through a linked home
/// (`/home` -> `/var/home`) or a link to one of their folders, both sides compared by their
/// resolved real paths too, or through a bind mount of one of them or of a folder holding one,
/// which no path tells: there the folders are compared by their device and inode. A plain value:
/// copy it freely; `evaluate` may run on any thread.
class SafetyPolicy {
public:
    struct Verdict {
        enum class Kind { denied, allowed };
        Kind kind = Kind::allowed;
        std::string reason; ///< localised; empty when allowed

        [[nodiscard]] static Verdict allowed() { return {}; }
        [[nodiscard]] static Verdict denied(std::string reason) { return {Kind::denied, std::move(reason)}; }
        [[nodiscard]] bool isAllowed() const { return kind == Kind::allowed; }
        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    /// The program's own places, as absolute paths.
    struct OwnPlaces {
        /// Files refused with every file beside them whose name is theirs followed by "-" or "."
        /// and more: the history file, its journal and write-ahead log, and the session journals.
        std::vector<std::string> files;
        /// Folders refused with everything in them: the program's data and configuration folders.
        std::vector<std::string> folders;
    };

    /// Protects `home` (stored normalised), `applicationInsides` (absolute folders, as
    /// `ApplicationInsides::folders` gives them) and `own`. Reads the home's base and user folders
    /// through one resolver of `places` (a folder behind a mount that does not answer within its
    /// time-out is known only as written), and resolves the real paths of `own`'s folders and of
    /// the folders its files lie in, once, here: it may wait on a disk, so make it off the main
    /// thread.
    explicit SafetyPolicy(const std::string& home, std::vector<std::string> applicationInsides = {},
                          const OwnPlaces& own = {}, const platform::PlaceResolver::Sources& places = {});

    [[nodiscard]] const std::string& home() const { return home_; }
    /// The insides of applications as given.
    [[nodiscard]] const std::vector<std::string>& applicationInsides() const { return applicationInsides_; }

    /// The first rule that refuses `path`, or allowed. Paths compare byte for byte; against the
    /// program's own places, `path` is also compared with the real path of the folder it lies in
    /// (`realpath`: its last component itself is not followed, as a move takes a link, not what
    /// it leads to), and each folder it lies in, and the folder it is, by identity.
    [[nodiscard]] Verdict evaluate(const std::string& path) const;

    /// True when `path` lies inside the files/ or info/ folder of a trash directory (of the
    /// home, or any "<top>/.Trash-<uid>" or "<top>/.Trash/<uid>"), judged by its text alone.
    [[nodiscard]] bool isInTrash(const std::string& path) const;

    /// A leading "~" expanded (with $HOME, or a user's home for "~name"), empty and "."
    /// components and a trailing "/" dropped, "/tmp", "/var" and "/etc" mapped to their
    /// "/private" forms, and a leading "/System/Volumes/Data/" reduced to "/".
    [[nodiscard]] static std::string normalize(const std::string& path);

    /// The ten folders directly in the home folder that are never removed themselves.
    [[nodiscard]] static const std::set<std::string>& standardHomeFolders();
    /// Lower-case extensions of packages whose insides belong to one application.
    [[nodiscard]] static const std::set<std::string>& librariesWithPrivateStructure();

private:
    /// The trash directories that `normalized` is or lies in.
    [[nodiscard]] std::vector<std::string> trashesAround(const std::string& normalized) const;
    [[nodiscard]] bool isTrashServiceFolder(const std::string& normalized) const;
    /// True when `normalized` is one of the program's own places, lies in one or holds one.
    [[nodiscard]] bool isOwnPlace(const std::string& normalized) const;
    /// The same by identity: `path` (not followed) is an own folder or holds one, or one of the folders
    /// it lies in is an own folder, or its own folder is one an own file lies in and it carries
    /// that file's name.
    [[nodiscard]] bool isOwnByIdentity(const std::string& path) const;

    std::string home_;
    std::vector<std::string> homeTrashes_;   ///< the places of the home trash, normalised
    std::vector<std::string> systemManaged_; ///< keychains and login keyrings of the home
    std::set<std::string> userFolders_;      ///< the XDG user folders of the home and their places
    std::vector<std::string> applicationInsides_;
    std::vector<std::string> protectedInsides_; ///< `applicationInsides_` normalised
    OwnPlaces own_;                             ///< normalised
    /// A folder's device and inode.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    /// The own folders (`file` empty) and the folders the own files lie in, with the file's name.
    struct OwnIdentity {
        Identity folder;
        std::string file;
    };
    std::vector<OwnIdentity> ownIdentities_;
    /// The own folders and every folder holding an own place: above an own folder, or at or
    /// above an own file's.
    std::vector<Identity> holdingOwn_;
};

} // namespace pelx
