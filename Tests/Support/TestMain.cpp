// Entry point of every core test program. Before any test runs it points HOME, the XDG
// folders and TMPDIR at a private folder, so no test can reach the real home, Trash or settings.
// A text with plural forms looked up without its count stops the test program.
#include <gtest/gtest.h>

#include "StorageAccounting/Localizer.h"
#include "Support/SandboxHome.h"
#include "Support/TempDir.h"

int main(int argc, char** argv) {
    const std::optional<std::string> root = pelx::test::enterSandboxHome();
    if (!root) return 2;
    pelx::Localizer::setStopsOnUncountedPlurals(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    pelx::test::removeTree(*root);
    return result;
}
