/*
 * Starts from the default options and replaces only the excluded paths.
 */
#include "FileScanner/ScanOptions.h"

namespace pelx {

ScanOptions ScanOptions::startupVolume() {
    ScanOptions options;
    options.excludedPaths = {"/proc", "/sys", "/dev", "/run"};
    return options;
}

} // namespace pelx
