#pragma once

// Entry point of every Qt test program. Before the application object exists it points HOME,
// the XDG folders and TMPDIR at a private folder, the session bus at nowhere and the platform
// at offscreen, so no test reaches the real home, settings, desktop or display. A text with
// plural forms looked up without its count stops the test program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "StorageAccounting/Localizer.h"

// Screens wait for the model's background work (scans, loads, searches, thumbnails), which on a
// loaded machine can take far longer than QtTest's 5-second default. Waiting longer costs
// nothing when the work is quick; it only stops a slow machine from failing a sound test.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 60000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)

namespace pelx::test {

class AppSandbox {
public:
    AppSandbox() : root_(QDir::tempPath() + "/pelx-app-XXXXXX") {
        const QString home = root_.path() + "/home";
        for (const char* sub : {"", "/.config", "/.local/share", "/.cache"}) QDir().mkpath(home + sub);
        QDir().mkpath(root_.path() + "/tmp");
        QDir().mkpath(root_.path() + "/runtime");
        QFile::setPermissions(root_.path() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("HOME", qPrintable(home), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
        setenv("XDG_DATA_HOME", qPrintable(home + "/.local/share"), 1);
        setenv("XDG_CACHE_HOME", qPrintable(home + "/.cache"), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(root_.path() + "/runtime"), 1);
        setenv("TMPDIR", qPrintable(root_.path() + "/tmp"), 1);
        setenv("LC_ALL", "en_US.UTF-8", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelx-test-bus", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Localizer::setStopsOnUncountedPlurals(true);
    }
    [[nodiscard]] QString home() const { return root_.path() + "/home"; }

private:
    QTemporaryDir root_;
};

} // namespace pelx::test

#define PELX_APP_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char** argv) {                                                                        \
        pelx::test::AppSandbox sandbox;                                                                      \
        QApplication application(argc, argv);                                                                \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
