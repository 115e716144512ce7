#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "FileScanner/DirectoryReader.h"
#include "FileScanner/ScanTree.h"

namespace pelx {

/// The points where a scanner touches the machine or its own timing, each with the real
/// behaviour as default; tests replace them to fake faults and to order threads.
struct ScanSeams {
    /// Reads every entry of an open folder.
    DirectoryReader::Function readEntries = DirectoryReader::read;
    /// Called on a scanning thread right after it took a folder (byte path), before reading
    /// it, outside the scanner's lock. Empty: nothing is called.
    std::function<void(const std::string& path)> folderTaken;
    /// An error number to fail the opening of a folder below the root with (as if the system
    /// had refused it), or 0 to open it. Empty: every folder is opened.
    std::function<int(const std::string& path)> openFault;
    /// Descriptors of read folders kept for opening their subfolders; past it folders are
    /// opened again when needed. The default leaves room under the usual limit of 1,024 open
    /// files for the rest of the program and for other scans at the same time.
    size_t folderDescriptorLimit = 64;
    /// Address space reserved for the tree; smaller values lower its limits.
    size_t nodeReservation = ScanTree::defaultNodeReservation;
    size_t nameReservation = ScanTree::defaultNameReservation;
};

} // namespace pelx
