// Entry point of the model tests. Before any model exists it points HOME, the XDG folders and
// TMPDIR at a private folder, so no test reaches the real home, Trash, settings or history.
// A text with plural forms looked up without its count stops the test program.
#include <QCoreApplication>
#include <QTest>

#include "Model/ModelTestSuite.h"
#include "StorageAccounting/Localizer.h"
#include "Support/SandboxHome.h"
#include "Support/TempDir.h"

// Qt, libvips (the similar-image search) and GLib are not built for ThreadSanitizer: accesses
// inside them are not watched, and the reports below come from their own locks, which it cannot
// see (the test watchdog thread tearing down its wait condition; libvips handing memory between
// its threads). Races in the model and the core still stop the run.
// The cleanup tests run trash-cli through QProcess, whose child only calls exec after the fork.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1:die_after_fork=0";
}
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:libvips.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n";
}

int main(int argc, char** argv) {
    const std::optional<std::string> root = pelx::test::enterSandboxHome();
    if (!root) return 2;
    pelx::Localizer::setStopsOnUncountedPlurals(true);
    QCoreApplication application(argc, argv);
    int failures = 0;
    for (const auto& make :
         {pelx::test::makeLaunchOptionsTest, pelx::test::makeChangeRuleTest, pelx::test::makeModelStartTest,
          pelx::test::makeScanSearchTest, pelx::test::makeLoaderTest, pelx::test::makeSelectionTest,
          pelx::test::makeCleanupTest, pelx::test::makeAbsorptionTest, pelx::test::makeWatchExportTest,
          pelx::test::makeActionRunTest, pelx::test::makeHistoryWritesTest, pelx::test::makeKilledRunTest}) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    pelx::test::removeTree(*root);
    return failures == 0 ? 0 : 1;
}
