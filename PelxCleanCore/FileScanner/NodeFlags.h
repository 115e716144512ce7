#pragma once

#include <cstdint>
#include <initializer_list>

namespace pelx {

/// The 16-bit flag set of a scan node. Plain bit operations; two sets are equal when their bits are.
class NodeFlags {
public:
    enum Member : uint16_t {
        directory = 1,          ///< a folder (the root always)
        symlink = 2,            ///< a symbolic link, never followed
        package = 4,            ///< a folder with a package extension
        hardLinked = 8,         ///< a regular file or symbolic link with two or more links
        hardLinkDuplicate = 16, ///< a further link to a file already met; sizes counted once
        mayShareBlocks = 32,    ///< the file may share blocks with a clone
        sparse = 64,            ///< the file system marks the file sparse
        dataless = 128,         ///< content not present locally; such folders are not entered
        unreadable = 256,       ///< opening or reading the folder was refused
        boundary = 512,         ///< a folder on another device, not entered
        compressed = 1024,      ///< compressed by the file system
        special = 2048,         ///< device, socket, pipe: neither file, folder nor link
        removed = 4096,         ///< removed by a cleanup after the scan
        skipped = 8192,         ///< excluded by the scan options, not entered
    };

    constexpr NodeFlags() = default;
    constexpr NodeFlags(Member member) : rawValue(member) {}
    constexpr explicit NodeFlags(uint16_t raw) : rawValue(raw) {}
    constexpr NodeFlags(std::initializer_list<Member> members) {
        for (Member m : members) rawValue |= m;
    }

    /// True when every bit of `other` is set here.
    [[nodiscard]] constexpr bool contains(NodeFlags other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    /// True when any bit of `other` is set here.
    [[nodiscard]] constexpr bool intersects(NodeFlags other) const {
        return (rawValue & other.rawValue) != 0;
    }
    [[nodiscard]] constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr void insert(NodeFlags other) { rawValue |= other.rawValue; }
    constexpr void remove(NodeFlags other) { rawValue &= static_cast<uint16_t>(~other.rawValue); }

    friend constexpr NodeFlags operator|(NodeFlags a, NodeFlags b) {
        return NodeFlags(static_cast<uint16_t>(a.rawValue | b.rawValue));
    }
    friend constexpr NodeFlags operator&(NodeFlags a, NodeFlags b) {
        return NodeFlags(static_cast<uint16_t>(a.rawValue & b.rawValue));
    }
    /// Difference: the bits of `a` not in `b`.
    friend constexpr NodeFlags operator-(NodeFlags a, NodeFlags b) {
        return NodeFlags(static_cast<uint16_t>(a.rawValue & ~b.rawValue));
    }
    friend constexpr bool operator==(NodeFlags, NodeFlags) = default;

    uint16_t rawValue = 0;
};

} // namespace pelx
