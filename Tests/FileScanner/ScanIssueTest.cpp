/*
 * Pins down the small value types around a scan: how error numbers become issue kinds, how issues
 * are written to JSON and read back, how errors compare, and what the startup options and package
 * extensions contain. No test here touches the disk. Several expected values are written out in
 * full, so a deliberate change to a name, a list or a default has to be made here too.
 */
#include "FileScanner/ScanIssue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "FileScanner/PackageTypes.h"
#include "FileScanner/ScanError.h"
#include "FileScanner/ScanOptions.h"

namespace pelx {
namespace {

TEST(ScanIssue, ErrorNumbersGiveKinds) {
    // ENOENT and ENOTDIR both count as vanished. EOVERFLOW and ELOOP stand for errors without a
    // kind of their own, which fall to ioError.
    const std::pair<int, ScanIssue::Kind> cases[] = {
        {EPERM, ScanIssue::Kind::permissionDenied},   {EACCES, ScanIssue::Kind::permissionDenied},
        {ENOENT, ScanIssue::Kind::vanished},          {ENOTDIR, ScanIssue::Kind::vanished},
        {ENAMETOOLONG, ScanIssue::Kind::pathTooLong}, {EIO, ScanIssue::Kind::ioError},
        {EOVERFLOW, ScanIssue::Kind::ioError},        {ELOOP, ScanIssue::Kind::ioError},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(ScanIssue::kindForError(code), kind) << code;
}

TEST(ScanIssue, KindsReadAndWriteAsTheirCaseNames) {
    for (const auto kind : {ScanIssue::Kind::permissionDenied, ScanIssue::Kind::vanished,
                            ScanIssue::Kind::ioError, ScanIssue::Kind::pathTooLong}) {
        EXPECT_EQ(scanIssueKindFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(ScanIssue::Kind::pathTooLong), "pathTooLong");
    // Near misses: empty text, wrong letter case and a trailing space must all be refused, since
    // matching is exact.
    for (const char* other : {"", "PermissionDenied", "ioerror", "vanished "}) {
        EXPECT_FALSE(scanIssueKindFromRawValue(other).has_value()) << other;
    }
}

TEST(ScanIssue, RoundTripsThroughJson) {
    // The length of 11 is in bytes: nine for "/data/caf" and two for the UTF-8 accented letter.
    const ScanIssue issue{std::string("/data/caf\xc3\xa9", 11), ScanIssue::Kind::vanished, ENOENT};
    const nlohmann::json json = issue;
    EXPECT_EQ(json.at("kind"), "vanished");
    EXPECT_EQ(json.at("code"), ENOENT);
    EXPECT_EQ(json.get<ScanIssue>(), issue);
    nlohmann::json unknown = json;
    // An unknown kind must make reading fail instead of turning into some default kind.
    unknown["kind"] = "lost";
    EXPECT_THROW((void)unknown.get<ScanIssue>(), nlohmann::json::exception);
}

TEST(ScanIssue, EqualityAndHashingCoverEveryField) {
    const ScanIssue base{"/a", ScanIssue::Kind::ioError, EIO};
    // Each entry differs from `base` in exactly one field, so leaving a field out of the equality
    // shows up.
    const ScanIssue others[] = {{"/b", ScanIssue::Kind::ioError, EIO},
                                {"/a", ScanIssue::Kind::vanished, EIO},
                                {"/a", ScanIssue::Kind::ioError, EROFS}};
    std::unordered_set<ScanIssue> set{base};
    EXPECT_TRUE(set.contains(ScanIssue{"/a", ScanIssue::Kind::ioError, EIO}));
    for (const auto& other : others) {
        EXPECT_NE(other, base);
        // The set settles matches by equality, so two issues whose hashes collide still pass;
        // equal issues with unequal hashes could fail the lookup above.
        EXPECT_FALSE(set.contains(other));
    }
    EXPECT_EQ(base.message(), std::strerror(EIO));
}

TEST(ScanError, EqualWhenSameCaseAndValues) {
    EXPECT_EQ(ScanError::rootUnreadable("/x", EACCES), ScanError::rootUnreadable("/x", EACCES));
    // The same case and path with another error number is a different error; the next line keeps
    // the path and changes the case.
    EXPECT_NE(ScanError::rootUnreadable("/x", EACCES), ScanError::rootUnreadable("/x", ELOOP));
    EXPECT_NE(ScanError::rootNotFound("/x"), ScanError::rootNotDirectory("/x"));
    EXPECT_NE(ScanError::rootNotFound("/x"), ScanError::rootNotFound("/y"));
}

TEST(ScanOptions, StartupVolumeSkipsThePseudoFileSystems) {
    const ScanOptions options = ScanOptions::startupVolume();
    // Compared as a whole set, so an added path fails just as a missing one does.
    EXPECT_EQ(options.excludedPaths, (std::set<std::string>{"/proc", "/sys", "/dev", "/run"}));
    EXPECT_TRUE(options.allowedDevices.empty());
    EXPECT_TRUE(options.stayOnDevice);
    EXPECT_TRUE(options.measureSharing);
    EXPECT_EQ(options.workers, 0);
}

TEST(PackageTypes, HoldsTheFixedExtensions) {
    EXPECT_EQ(PackageTypes::extensions().size(), 45u);
    // Letter case is ignored, and a name that is nothing but the extension, such as ".app", counts
    // as well.
    for (const char* name : {"Thing.APP", ".app", "a.Vst3", "x.utm", ".git", "project.git", ".hg", ".svn"})
        EXPECT_TRUE(PackageTypes::isPackageName(name));
    // Only the last extension counts, and it must match whole: ".gitignore" merely begins like
    // ".git", and "app" has no dot.
    for (const char* name : {"Thing.app.old", "app", "Thing.", "a.vst4", ".gitignore", "git", ".github"}) {
        EXPECT_FALSE(PackageTypes::isPackageName(name)) << name;
    }
}

} // namespace
} // namespace pelx
