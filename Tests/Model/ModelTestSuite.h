#pragma once

#include <memory>
#include <vector>

#include <QObject>

namespace pelx::test {

/// One QtTest object per group of model tests; the test main runs each in turn.
std::unique_ptr<QObject> makeLaunchOptionsTest();
std::unique_ptr<QObject> makeChangeRuleTest();
std::unique_ptr<QObject> makeModelStartTest();
std::unique_ptr<QObject> makeScanSearchTest();
std::unique_ptr<QObject> makeLoaderTest();
std::unique_ptr<QObject> makeWatchExportTest();
std::unique_ptr<QObject> makeActionRunTest();
std::unique_ptr<QObject> makeSelectionTest();
std::unique_ptr<QObject> makeCleanupTest();
std::unique_ptr<QObject> makeAbsorptionTest();
std::unique_ptr<QObject> makeHistoryWritesTest();
std::unique_ptr<QObject> makeKilledRunTest();

} // namespace pelx::test
