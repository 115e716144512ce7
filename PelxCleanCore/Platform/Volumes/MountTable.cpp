#include "Platform/Volumes/MountTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "Base/TextCodec.h"
#include "Platform/Files/PathComponents.h"
#include "Platform/Files/SmallFile.h"

namespace pelx {
namespace {

// Served by the kernel alone: block file systems, memory ones and the kernel's own views.
constexpr std::array<std::string_view, 36> answeringTypes{
    "ext2",      "ext3",       "ext4",    "xfs",        "btrfs",  "f2fs",     "zfs",    "bcachefs",
    "erofs",     "squashfs",   "iso9660", "udf",        "vfat",   "exfat",    "ntfs3",  "ntfs",
    "hfsplus",   "tmpfs",      "ramfs",   "proc",       "sysfs",  "devtmpfs", "devpts", "cgroup",
    "cgroup2",   "securityfs", "debugfs", "tracefs",    "pstore", "efivarfs", "bpf",    "mqueue",
    "hugetlbfs", "configfs",   "fusectl", "binfmt_misc"};

// Shares of a virtual machine's host: they wait on the host as a network share waits on its server.
constexpr std::array<std::string_view, 4> hostShareTypes{"9p", "virtiofs", "vboxsf", "vmhgfs"};

constexpr std::array<std::string_view, 17> networkTypes{
    "nfs",         "nfs4",      "cifs",           "smb3",        "smbfs",         "ncpfs",
    "afs",         "ceph",      "glusterfs",      "lustre",      "davfs",         "fuse.sshfs",
    "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2", "fuse.curlftpfs"};

// Fields are separated by exactly one space. An empty field is kept: a mount made with an empty
// source shows as two spaces, and dropping it would shift the super options into the source.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    if (line.empty()) return fields;
    size_t start = 0;
    while (true) {
        const size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool hasListMember(std::string_view list, std::string_view name) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (list.substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool MountTable::Entry::hasOption(std::string_view name) const { return hasListMember(options, name); }

std::string MountTable::Entry::superOption(std::string_view name) const {
    const std::string_view list = superOptions;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, end - start);
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
        start = end + 1;
    }
    return {};
}

std::string MountTable::decodeEscapes(std::string_view field) {
    // The kernel escapes only space, tab, newline and backslash; any other backslash is literal.
    return *TextCodec::unescaped(field, TextCodec::Escape::backslashOctal, TextCodec::BadEscape::keepAsText);
}

MountTable MountTable::parse(std::string_view text) {
    MountTable table;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<std::string_view> f = splitFields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t separator = 6;
        while (separator < f.size() && f[separator] != "-") ++separator;
        if (f.size() < 7 || separator + 3 > f.size()) continue;
        Entry e;
        const size_t colon = f[2].find(':');
        if (colon == std::string_view::npos || !parseNumber(f[0], e.mountID) ||
            !parseNumber(f[1], e.parentID) || !parseNumber(f[2].substr(0, colon), e.major) ||
            !parseNumber(f[2].substr(colon + 1), e.minor))
            continue;
        e.root = decodeEscapes(f[3]);
        e.mountPoint = decodeEscapes(f[4]);
        e.options = std::string(f[5]);
        e.fsType = decodeEscapes(f[separator + 1]);
        e.source = decodeEscapes(f[separator + 2]);
        if (separator + 3 < f.size()) e.superOptions = decodeEscapes(f[separator + 3]);
        table.entries_.push_back(std::move(e));
    }
    return table;
}

MountTable MountTable::read(const std::string& procRoot) {
    const std::optional<std::string> text = readSmallFile(procRoot + "/self/mountinfo");
    if (!text) return MountTable();
    // The kernel ends every line; a last line without its end was cut at the read limit, and
    // its cut-off fields (source, options) would be taken as whole.
    const size_t end = text->rfind('\n');
    return parse(std::string_view(*text).substr(0, end == std::string::npos ? 0 : end + 1));
}

bool MountTable::isNetworkType(std::string_view fsType) {
    return std::ranges::find(networkTypes, fsType) != networkTypes.end();
}

bool MountTable::isKnownToAnswer(std::string_view fsType) {
    return std::ranges::find(answeringTypes, fsType) != answeringTypes.end();
}

bool MountTable::mayHang(std::string_view fsType, bool holdsHome) {
    if (isKnownToAnswer(fsType)) return false;
    const bool waitsOnAnother = fsType == "fuse" || fsType == "fuseblk" || fsType.starts_with("fuse.") ||
                                fsType == "autofs" || isNetworkType(fsType) ||
                                std::ranges::find(hostShareTypes, fsType) != hostShareTypes.end();
    return !holdsHome || waitsOnAnother;
}

bool MountTable::mayHang(const Entry& entry) const { return mayHang(entry.fsType, holdsHome(entry)); }

const MountTable::Entry* MountTable::holding(std::string_view path) const {
    const Entry* deepest = nullptr;
    for (const Entry& entry : entries_)
        if (isAtOrUnder(path, entry.mountPoint, RootFolder::holdsEveryPath) &&
            (!deepest || entry.mountPoint.size() >= deepest->mountPoint.size()))
            deepest = &entry;
    return deepest;
}

bool MountTable::holdsHome(const Entry& entry, std::optional<std::string_view> home) const {
    if (!home) {
        const char* variable = std::getenv("HOME");
        home = variable ? std::string_view(variable) : std::string_view();
    }
    if (!home->starts_with('/')) return false;
    const Entry* homes = holding(*home);
    return homes && homes->major == entry.major && homes->minor == entry.minor;
}

} // namespace pelx
