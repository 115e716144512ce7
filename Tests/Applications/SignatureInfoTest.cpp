/*
 * Checks how a code signature becomes a kind, an authority, a team and a validity, first without
 * files and then on bundles. One table of cases feeds both levels: each row goes straight to the
 * classifier, and the rows that a real certificate can express are used again to sign an
 * executable inside a temporary bundle, which is then read back through AppInventory::signature.
 * The bundle tests share a temporary folder and a root certificate that live as long as one test.
 * They are skipped when the sample executables cannot be produced.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Applications/AppInventory.h"
#include "Applications/SignatureInfo.h"
#include "Support/BundleFixture.h"
#include "Support/CodeSigner.h"
#include "Support/FileChecks.h"
#include "Support/MachOFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using Kind = SignatureInfo::Kind;
namespace fixture = test::MachOFixture;

// One input of SignatureInfo::classify with the kind it must give. The bundle test signs with the
// same rows, so a row added here is also tried on disk unless that test's filter leaves it out.
struct KindRow {
    const char* what;
    bool hasIdentifier;
    bool hasCertificates;
    std::optional<std::string> authority;
    Kind expected;
};

// The rows fix the order in which the rules apply. A missing identifier decides before the
// certificates are looked at, and a Developer ID prefix beats the "Software Signing" suffix, which
// beats a store prefix: "Apple Distribution Software Signing" starts like a store name yet must be
// apple.
const KindRow kindRows[] = {
    {"no identifier", false, true, "Developer ID Application: V", Kind::unsigned_},
    {"no certificates", true, false, std::nullopt, Kind::adHoc},
    {"leaf without common name", true, true, std::nullopt, Kind::other},
    {"developer ID", true, true, "Developer ID Application: Vendor (T1)", Kind::developerID},
    {"developer ID wins over suffix", true, true, "Developer ID Application Software Signing",
     Kind::developerID},
    {"operating system", true, true, "Software Signing", Kind::apple},
    {"operating system suffix", true, true, "Apple Code Software Signing", Kind::apple},
    {"suffix wins over store prefix", true, true, "Apple Distribution Software Signing", Kind::apple},
    {"store signing", true, true, "Apple Mac OS Application Signing", Kind::appStore},
    {"store distribution", true, true, "Apple Distribution: Vendor (T1)", Kind::appStore},
    {"store developer", true, true, "3rd Party Mac Developer Application: Vendor", Kind::appStore},
    {"store installer", true, true, "3rd Party Mac Developer Installer: Vendor", Kind::appStore},
    {"development certificate", true, true, "Apple Development: dev@example.com", Kind::other},
    {"prefix is case-sensitive", true, true, "developer ID Application: Vendor", Kind::other},
    {"suffix is case-sensitive", true, true, "Software signing", Kind::other},
    {"empty common name", true, true, "", Kind::other},
};

TEST(SignatureInfoTest, KindTableRowByRow) {
    for (const KindRow& row : kindRows)
        EXPECT_EQ(SignatureInfo::classify(row.hasIdentifier, row.hasCertificates, row.authority),
                  row.expected)
            << row.what;
}

TEST(SignatureInfoTest, KindsConvertToAndFromTheirNames) {
    // Walking allSignatureKinds takes a newly listed kind through the round trip without a change
    // here.
    for (const Kind kind : allSignatureKinds) EXPECT_EQ(signatureKindFromRawValue(rawValue(kind)), kind);
    // The enumerator has a trailing underscore because unsigned is a C++ keyword; the raw name
    // goes without it.
    EXPECT_EQ(rawValue(Kind::unsigned_), "unsigned");
    EXPECT_EQ(rawValue(Kind::developerID), "developerID");
    // The way back is exact: neither another case nor the enumerator's spelling yields a kind.
    EXPECT_FALSE(signatureKindFromRawValue("Unsigned"));
    EXPECT_FALSE(signatureKindFromRawValue("unsigned_"));
}

TEST(SignatureInfoTest, EqualityAndHashCoverEveryField) {
    const SignatureInfo base{Kind::developerID, "T1", "Developer ID Application: V", true};
    SignatureInfo other = base;
    // Hashes are compared only for equal values, since two different values may share a hash.
    EXPECT_EQ(std::hash<SignatureInfo>()(base), std::hash<SignatureInfo>()(other));
    other.valid = false;
    EXPECT_NE(base, other);
    // Starting again from the base makes the team the only difference in the next check.
    other = base;
    other.teamID.reset();
    EXPECT_NE(base, other);
}

/// Application bundles whose executables are signed at test time.
class BundleSignatureTest : public ::testing::Test {
protected:
    // The flag chooses between an executable with a signature and one without. Skipping here keeps
    // the test bodies from running, so they may dereference these results without checking them.
    void SetUp() override {
        if (!fixture::executable(fixture::Arch::x86_64, true) ||
            !fixture::executable(fixture::Arch::x86_64, false))
            GTEST_SKIP() << fixture::toolchainProblem();
    }

    /// A bundle whose executable is `executable`; returns the bundle path.
    std::string bundleWith(const std::string& name, const std::string& executable, bool shallow = false) {
        const std::string bundle = dir / (name + ".app");
        const std::string plist = test::makeBundle(bundle, infoFor(name), false, shallow);
        // A shallow bundle keeps its executable at the top, beside Info.plist; a deep one keeps it
        // in Contents/MacOS.
        const std::string exe = shallow ? bundle + "/" + name : bundle + "/Contents/MacOS/" + name;
        std::filesystem::create_directories(std::filesystem::path(exe).parent_path());
        // copy_file does not replace an existing file but throws, so a test must use each name
        // once.
        std::filesystem::copy_file(executable, exe);
        return bundle;
    }

    /// A bundle signed by `signer` (ad hoc when null) with its Info.plist bound.
    std::string signedBundle(const std::string& name, const test::TestCertificate* signer,
                             bool shallow = false) {
        const std::string bundle = dir / (name + ".app");
        const std::string plist = test::makeBundle(bundle, infoFor(name), false, shallow);
        const std::string exe = shallow ? bundle + "/" + name : bundle + "/Contents/MacOS/" + name;
        std::filesystem::create_directories(std::filesystem::path(exe).parent_path());
        test::SignOptions options;
        options.identifier = "com.example." + name;
        // The team is set even when there is no signer, which is why the ad hoc bundle is expected
        // to report T1.
        options.teamID = "T1";
        // The property list has to exist before signing, because its exact bytes are bound into
        // the signature.
        options.infoPlist = test::contentsOf(plist);
        options.signer = signer;
        options.extraCertificates = {&root};
        test::signMachO(*fixture::executable(fixture::Arch::x86_64, true), exe, options);
        return bundle;
    }

    // The identifier and executable name must agree with what the two bundle builders use: "Deep"
    // gives com.example.Deep and an executable file called Deep.
    static test::PlistDictionary infoFor(const std::string& name) {
        return {{"CFBundleIdentifier", "com.example." + name}, {"CFBundleExecutable", name}};
    }

    test::TempDir dir;
    test::TestCertificate root = test::TestCertificate::make("Test Root CA");
};

TEST_F(BundleSignatureTest, CertificateRowsOfTheKindTable) {
    // The bundles share one folder, so each signed row gets its own name: Tool0, Tool1 and so on.
    int index = 0;
    for (const KindRow& row : kindRows) {
        // An empty common name cannot be written into a certificate; the table row covers it.
        if (!row.hasIdentifier || !row.hasCertificates || row.authority == "") continue;
        const auto leaf = test::TestCertificate::make(row.authority, &root);
        const auto info = AppInventory::signature(signedBundle("Tool" + std::to_string(index++), &leaf));
        EXPECT_EQ(info.kind, row.expected) << row.what;
        // For the leaf without a common name both sides are empty optionals, so no placeholder
        // text may appear.
        EXPECT_EQ(info.authority, row.authority) << row.what;
        EXPECT_EQ(info.teamID, "T1") << row.what;
        // Rows of kind other must be valid too: validity does not depend on who signed.
        EXPECT_TRUE(info.valid) << row.what;
    }
}

TEST_F(BundleSignatureTest, AdHocAndUnsignedBundles) {
    const auto linkerSigned =
        AppInventory::signature(bundleWith("Linked", *fixture::executable(fixture::Arch::x86_64, true)));
    EXPECT_EQ(linkerSigned, (SignatureInfo{Kind::adHoc, std::nullopt, std::nullopt, true}));

    const auto adHoc = AppInventory::signature(signedBundle("AdHoc", nullptr));
    EXPECT_EQ(adHoc, (SignatureInfo{Kind::adHoc, "T1", std::nullopt, true}));

    // The default value is the answer for an unsigned executable, a missing path and an empty
    // bundle alike, so a caller cannot tell these apart.
    const SignatureInfo unsignedInvalid{};
    EXPECT_EQ(unsignedInvalid.kind, Kind::unsigned_);
    EXPECT_EQ(
        AppInventory::signature(bundleWith("Plain", *fixture::executable(fixture::Arch::x86_64, false))),
        unsignedInvalid);
    EXPECT_EQ(AppInventory::signature(dir / "Missing.app"), unsignedInvalid);
    EXPECT_EQ(AppInventory::signature(dir.makeDir("Empty.app")), unsignedInvalid);
}

TEST_F(BundleSignatureTest, TamperedInfoPlistKeepsKindButIsInvalid) {
    const auto developer = test::TestCertificate::make("Developer ID Application: Vendor (T1)", &root);
    for (const bool shallow : {false, true}) {
        const std::string name = shallow ? "Shallow" : "Deep";
        const std::string bundle = signedBundle(name, &developer, shallow);
        EXPECT_EQ(AppInventory::signature(bundle).kind, Kind::developerID) << name;
        // Checking validity before the edit shows that the later failure comes from the edit
        // alone.
        EXPECT_TRUE(AppInventory::signature(bundle).valid) << name;

        const std::string plist = shallow ? bundle + "/Info.plist" : bundle + "/Contents/Info.plist";
        // One added newline is enough, since the signature covers the file's bytes. The kind and
        // authority come from the executable, which is untouched.
        fixture::writeAll(plist, test::contentsOf(plist) + "\n");
        const auto tampered = AppInventory::signature(bundle);
        EXPECT_EQ(tampered.kind, Kind::developerID) << name;
        EXPECT_EQ(tampered.authority, "Developer ID Application: Vendor (T1)") << name;
        EXPECT_FALSE(tampered.valid) << name;
    }
}

TEST_F(BundleSignatureTest, ExecutableNameCannotLeaveTheBundle) {
    const std::string outside = dir / "Contents/MacOS/escape";
    std::filesystem::create_directories(dir / "Contents/MacOS");
    std::filesystem::copy_file(*fixture::executable(fixture::Arch::x86_64, true), outside);
    // The names try a relative path with parent steps, a bare parent, an empty name and an
    // absolute path. Reading the signed copy would give ad hoc instead of unsigned.
    for (const char* name : {"../../Contents/MacOS/escape", "..", "", "/bin/true"}) {
        const std::string bundle = dir / "Escape.app";
        // Every name reuses the same bundle path, so the last round's bundle has to go first.
        std::filesystem::remove_all(bundle);
        test::makeBundle(bundle,
                         {{"CFBundleIdentifier", "com.example.escape"}, {"CFBundleExecutable", name}});
        EXPECT_EQ(AppInventory::signature(bundle).kind, Kind::unsigned_) << name;
    }
}

TEST_F(BundleSignatureTest, PlainExecutableFileIsReadDirectly) {
    EXPECT_EQ(AppInventory::signature(*fixture::executable(fixture::Arch::x86_64, true)).kind, Kind::adHoc);
}

} // namespace
} // namespace pelx
