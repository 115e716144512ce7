#pragma once

#include <string>
#include <vector>

namespace pelx {

/// One folder or file a catalog rule looks at, resolved to an absolute path when the rule table
/// is built. A plain value, readable on any thread.
struct CatalogRoot {
    std::string path;      ///< absolute, standardized
    bool children = false; ///< true: each entry directly inside is a candidate; false: the root itself
    /// The sandboxed application the root belongs to (a Flatpak id or a Snap name): it names the
    /// owner of the root's items when the rule has none. Empty outside a sandbox: the item's own
    /// name does.
    std::string application;
    /// The applications that must not be running while its items go; empty: the rule's.
    std::vector<std::string> closeFirst;

    friend bool operator==(const CatalogRoot&, const CatalogRoot&) = default;
};

} // namespace pelx
