#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileScanner/ScanTree.h"
#include "StorageAccounting/CategoryTotal.h"
#include "StorageAccounting/FileFilter.h"
#include "StorageAccounting/FileHit.h"
#include "StorageAccounting/LeftOutPlaces.h"

/// Read-only queries over a finished scan tree, fast enough for the main thread on trees of
/// millions of nodes: a bounded heap keeps only the best candidates and the cheap integer tests
/// run before any text is built. No state; any number of threads may query one tree at once,
/// but never while `ScanTree::markRemoved` runs on it. Start nodes must exist in the tree.
///
/// The files of a subtree are its nodes that are not folders, links, special files or removed:
/// for the root in index order, below another node depth first with later children first
/// (which decides only which of several equally large files survive at a cut-off).
namespace pelx::TreeQuery {

/// The largest files under `filter.under` that pass the filter, at most max(limit, 1), by size
/// descending and equal sizes by node ascending; among equal sizes at the cut-off the first
/// visited are kept. Each hard link is a file of its own. What `leftOut` leaves out is left out:
/// package insides (unless `includePackageContents`), Trash folders and `filter.places`; a
/// package folder itself is never a file. Empty when nothing matches.
[[nodiscard]] std::vector<FileHit> largestFiles(const ScanTree& tree, const FileFilter& filter, int limit);

/// The largest folders strictly below `under` with an allocated size of at least `minimumSize`,
/// at most max(limit, 1), carrying their allocated size, in the same order as `largestFiles`.
/// Packages can be results but are not descended into (so under a package: nothing); removed
/// folders, Trash folders and the folders of `places` (package folders included) are passed over
/// with everything below them.
[[nodiscard]] std::vector<FileHit> largestFolders(const ScanTree& tree, int32_t under, int64_t minimumSize,
                                                  int limit, const LeftOutPlaces& places = {});

/// One total per category having at least one file under `under`, by allocated size descending
/// (equal totals in category declaration order). A file counts once however many links it has.
/// A file inside an application bundle (at any depth, also inside a further package) counts as
/// `application`; inside other packages as the innermost package's category; else by its own
/// extension.
[[nodiscard]] std::vector<CategoryTotal> categories(const ScanTree& tree, int32_t under);

/// In `fileCategories`, a node that no category counts: a folder, a link, a special file, a
/// further link of a counted file, or a node removed when the categories were taken.
inline constexpr int8_t notCounted = -1;
/// Per node, the category `categories` counts it in (a `FileCategory` value), else `notCounted`.
/// Reads every name once; a node's category never changes afterwards, so it can be taken once per
/// tree, off the main thread, and the totals summed again cheaply after removals.
[[nodiscard]] std::vector<int8_t> fileCategories(const ScanTree& tree);
/// `categories(tree, ScanTree::root)` from the categories taken by `fileCategories` of the same
/// tree, nodes removed since then left out; one pass over the nodes, no name read.
[[nodiscard]] std::vector<CategoryTotal> categories(const ScanTree& tree,
                                                    const std::vector<int8_t>& fileCategories);

/// One entry per node: true when some strict ancestor is flagged `package`. Empty for an empty tree.
[[nodiscard]] std::vector<bool> packageMembership(const ScanTree& tree);

/// One entry per node: true when the node lies inside a package or is or lies inside one of
/// `places.packageFolders` (both unless `includePackageContents`), one of `places.excludedFolders`
/// or a Trash folder, or is one of `places.ownFiles` or a node beside one carrying its name. Places are
/// absolute paths: the tree's root counts as inside one when its path lies in it, and those elsewhere count
/// for nothing. Trash folders are judged by name, as the safety policy judges them: a volume's
/// ".Trash-<uid>", or "<uid>" in ".Trash". Empty for an empty tree.
[[nodiscard]] std::vector<bool> leftOut(const ScanTree& tree, bool includePackageContents,
                                        const LeftOutPlaces& places);

} // namespace pelx::TreeQuery
