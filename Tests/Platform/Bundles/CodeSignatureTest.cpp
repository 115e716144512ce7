/*
 * Signs small Mach-O executables in a temporary directory and checks what CodeSignature reports
 * about them. MachOFile picks a slice and returns its embedded signature bytes,
 * CodeSignature::parse interprets them, and CodeSignature::read starts from a path. Two outcomes
 * are kept apart throughout: no result when there is no signature or its structure is broken, and
 * a result with valid false when the structure holds but a check fails. The later tests cut, patch
 * and corrupt signed files to exercise bounds checking.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "Platform/Bundles/CodeSignature.h"
#include "Platform/Bundles/MachOFile.h"
#include "Support/CodeSigner.h"
#include "Support/FileChecks.h"
#include "Support/MachOFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

using test::MachOFixture::Arch;
namespace fixture = test::MachOFixture;

// Reads through uint8_t because a plain char may be signed, and a byte such as 0xfa would then
// spread its sign bit over the result. The caller must make sure four bytes exist at the offset.
uint32_t be32(const std::string& b, uint64_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + at;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void setBE32(std::string& b, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}
// Copies the value as it lies in memory, which gives the byte order of the Mach-O headers on a
// little-endian host. Blobs inside the signature are big-endian and use setBE32.
void setLE32(std::string& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

class CodeSignatureTest : public ::testing::Test {
protected:
    // Requires all four linked executables before any test runs. A skip in SetUp also keeps the
    // test body from running, so the helpers below can rely on them.
    void SetUp() override {
        for (const Arch arch : {Arch::x86_64, Arch::arm64})
            for (const bool adHoc : {false, true})
                if (!fixture::executable(arch, adHoc)) GTEST_SKIP() << fixture::toolchainProblem();
    }
    // Dereferences without a check, since SetUp has skipped the test if this executable could not
    // be made.
    std::string linked(Arch arch, bool adHoc) { return *fixture::executable(arch, adHoc); }
    // Starts from the ad hoc signed executable and writes the result under the given name. Tests
    // that need two signed files side by side must pass different names.
    std::string signedCopy(Arch arch, const test::SignOptions& options, const std::string& name = "signed") {
        return test::signMachO(linked(arch, true), dir / name, options);
    }

    test::TempDir dir;
    // Must be declared before the developer certificate: members are initialised in declaration
    // order, and the root's address is passed when that one is made.
    test::TestCertificate root = test::TestCertificate::make("Test Root CA");
    test::TestCertificate developer =
        test::TestCertificate::make("Developer ID Application: Vendor (T1)", &root);
};

TEST_F(CodeSignatureTest, UnsignedExecutablesHaveNoSignature) {
    for (const Arch arch : {Arch::x86_64, Arch::arm64}) {
        EXPECT_FALSE(MachOFile::embeddedSignature(linked(arch, false)));
        EXPECT_FALSE(CodeSignature::read(linked(arch, false), {}));
    }
    // Paths that hold no Mach-O file, here a missing one, a directory and a script, give the same
    // empty result as an unsigned executable.
    EXPECT_FALSE(CodeSignature::read(dir / "missing", {}));
    EXPECT_FALSE(CodeSignature::read(dir.path(), {}));
    EXPECT_FALSE(CodeSignature::read(dir.writeFile("text", "#!/bin/sh\necho hello\n"), {}));
}

TEST_F(CodeSignatureTest, LinkerAdHocSignatureIsReadAndValid) {
    for (const Arch arch : {Arch::x86_64, Arch::arm64}) {
        const auto signature = CodeSignature::read(linked(arch, true), {});
        ASSERT_TRUE(signature);
        EXPECT_FALSE(signature->identifier.empty());
        EXPECT_EQ(signature->certificateCount, 0);
        EXPECT_FALSE(signature->leafCommonName);
        EXPECT_FALSE(signature->teamID);
        // Validity here means that the contents match the signature. No certificate is involved,
        // so it says nothing about who signed.
        EXPECT_TRUE(signature->valid);
    }
}

TEST_F(CodeSignatureTest, SymbolicLinkToExecutableIsNotFollowed) {
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(linked(Arch::x86_64, true).c_str(), link.c_str()), 0);
    // The target has a signature that can be read, as the ad hoc test shows, so the empty result
    // comes from the link itself.
    EXPECT_FALSE(CodeSignature::read(link, {}));
}

TEST_F(CodeSignatureTest, CertificateSignatureGivesLeafTeamAndValidity) {
    test::SignOptions options;
    options.teamID = "T1";
    options.signer = &developer;
    options.extraCertificates = {&root}; // the root comes first in the CMS
    const auto signature = CodeSignature::read(signedCopy(Arch::arm64, options), {});
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->identifier, "com.example.tool");
    EXPECT_EQ(signature->teamID, "T1");
    EXPECT_EQ(signature->certificateCount, 2);
    // The leaf has to be the certificate that signed, not the first in the list, which would give
    // the root's name here.
    EXPECT_EQ(signature->leafCommonName, "Developer ID Application: Vendor (T1)");
    EXPECT_TRUE(signature->valid);
}

TEST_F(CodeSignatureTest, CmsOverOtherBytesKeepsCertificatesButIsInvalid) {
    test::SignOptions options;
    options.signer = &developer;
    options.signOtherBytes = true;
    const auto signature = CodeSignature::read(signedCopy(Arch::x86_64, options), {});
    ASSERT_TRUE(signature);
    // The name is reported although the signature does not verify, so callers must look at valid
    // before relying on the leaf name.
    EXPECT_EQ(signature->leafCommonName, "Developer ID Application: Vendor (T1)");
    EXPECT_FALSE(signature->valid);
}

TEST_F(CodeSignatureTest, CmsWithoutCertificatesHasNoLeaf) {
    test::SignOptions options;
    options.signer = &developer;
    // The developer still signs, but the certificate is left out of the CMS, so the count is 0 as
    // with an ad hoc signature while the result is invalid.
    options.carryCertificates = false;
    const auto signature = CodeSignature::read(signedCopy(Arch::x86_64, options), {});
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->certificateCount, 0);
    EXPECT_FALSE(signature->leafCommonName);
    EXPECT_FALSE(signature->valid); // the signer's certificate is needed to verify
}

TEST_F(CodeSignatureTest, EveryHashTypeChecksOut) {
    for (const uint8_t type : {1, 2, 3, 4}) {
        test::SignOptions options;
        options.hashType = type;
        options.infoPlist = "<plist/>";
        // Types 1 and 3 are signed with a certificate, 2 and 4 are ad hoc, so both kinds of
        // signature are covered in one loop.
        options.signer = type % 2 ? &developer : nullptr;
        // The file on disk holds the same text that was bound, so validity also depends on hashing
        // it with the type under test.
        const std::string plist = dir.writeFile("Info.plist", "<plist/>");
        const auto signature = CodeSignature::read(signedCopy(Arch::x86_64, options), {plist, ""});
        ASSERT_TRUE(signature) << int(type);
        EXPECT_TRUE(signature->valid) << int(type);
    }
}

// Signatures made for older systems carry a SHA-1 directory first and a SHA-256 one beside it.
TEST_F(CodeSignatureTest, AlternateCodeDirectoriesAreCheckedToo) {
    test::SignOptions options;
    options.hashType = 1;
    options.alternateSha256 = true;
    options.infoPlist = "plist";
    options.signer = &developer;
    const std::string exe = signedCopy(Arch::x86_64, options);
    const std::string plist = dir.writeFile("Info.plist", "plist");
    const auto signature = CodeSignature::read(exe, {plist, ""});
    ASSERT_TRUE(signature);
    EXPECT_TRUE(signature->valid);

    std::string bytes = test::contentsOf(exe);
    const uint64_t super = fixture::signatureLocation(bytes)->dataOffset;
    // The superblob has a 12-byte header of magic, length and count, followed by 8-byte index
    // entries of type and offset. The third entry therefore starts at 12 + 2 * 8 = 28, with its
    // offset at 32.
    ASSERT_EQ(be32(bytes, super + 8), 4u);
    // Type 0x1000 marks an alternate code directory. Asserting it first makes sure that the patch
    // below lands in the intended blob.
    ASSERT_EQ(be32(bytes, super + 28), 0x1000u);
    const uint64_t alternate = super + be32(bytes, super + 32);
    setBE32(bytes, alternate + 24, 0xffff); // its special slots reach before its header
    // The first directory is intact, yet the whole signature is refused, because a broken
    // alternate is not simply passed over.
    EXPECT_FALSE(CodeSignature::read(fixture::writeAll(dir / "damaged", bytes), {plist, ""}));
}

TEST_F(CodeSignatureTest, BoundFilesMustMatchTheirSlots) {
    struct Case {
        const char* what;
        // Contents whose hashes go into the signature; without a value, nothing is bound for that
        // file. The next two are what the reader finds on disk, where no value means no file.
        std::optional<std::string> boundPlist, boundResources;
        std::optional<std::string> plistOnDisk, resourcesOnDisk;
        bool valid;
    };
    const Case cases[] = {
        {"nothing bound", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
        {"both match", "plist", "resources", "plist", "resources", true},
        {"plist tampered", "plist", std::nullopt, "plist!", std::nullopt, false},
        {"plist missing", "plist", std::nullopt, std::nullopt, std::nullopt, false},
        {"resources tampered", std::nullopt, "resources", std::nullopt, "changed", false},
        {"unbound plist may change", std::nullopt, std::nullopt, "anything", std::nullopt, true},
    };
    for (const Case& c : cases) {
        // A new directory for each row keeps files from earlier rows away. Otherwise the row with
        // the missing plist would find the one written just before it.
        test::TempDir files;
        test::SignOptions options;
        options.infoPlist = c.boundPlist;
        options.codeResources = c.boundResources;
        const std::string exe = test::signMachO(linked(Arch::x86_64, true), files / "exe", options);
        CodeSignature::BoundFiles bound{files / "Info.plist", files / "CodeResources"};
        if (c.plistOnDisk) files.writeFile("Info.plist", *c.plistOnDisk);
        if (c.resourcesOnDisk) files.writeFile("CodeResources", *c.resourcesOnDisk);
        const auto signature = CodeSignature::read(exe, bound);
        // A mismatch must not make the signature disappear: it is still returned, with valid set
        // to false.
        ASSERT_TRUE(signature) << c.what;
        EXPECT_EQ(signature->valid, c.valid) << c.what;
    }
}

TEST(MachOFileTest, PreferredSliceIsHostThenX86ThenArmThenFirst) {
    constexpr uint32_t x86 = MachOFile::cpuTypeX86_64, arm = MachOFile::cpuTypeArm64, ppc = 0x12, i386 = 7;
    struct Case {
        std::vector<uint32_t> types;
        uint32_t host;
        size_t expected;
    };
    // A host of 0 or ppc matches neither slice of {arm, x86}, so x86 at index 1 wins. For {ppc,
    // i386} on an x86 host none of the preferred types is there, and index 0 is taken.
    const Case cases[] = {
        {{arm, x86}, x86, 1},  {{arm, x86}, arm, 0},  {{arm, x86}, ppc, 1},   {{arm, x86}, 0, 1},
        {{i386, arm}, x86, 1}, {{ppc, i386}, x86, 0}, {{ppc, i386}, i386, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(MachOFile::preferredSlice(c.types, c.host), c.expected);
}

TEST_F(CodeSignatureTest, FatFileReadsThePreferredSlice) {
    test::SignOptions armOptions, x86Options;
    armOptions.identifier = "arm.slice";
    x86Options.identifier = "x86.slice";
    const std::string armSlice = signedCopy(Arch::arm64, armOptions, "arm");
    const std::string x86Slice = signedCopy(Arch::x86_64, x86Options, "x86");
    const std::string fat = fixture::joinFat({armSlice, x86Slice}, dir / "fat");
    // Keeps the two failures apart: "none" when the chosen slice has no signature, "malformed"
    // when it has one that does not parse.
    const auto identifierFor = [&](const std::string& path, uint32_t host) -> std::string {
        const auto bytes = MachOFile::embeddedSignature(path, host);
        if (!bytes) return "none";
        const auto signature = CodeSignature::parse(*bytes, {});
        return signature ? signature->identifier : "malformed";
    };
    EXPECT_EQ(identifierFor(fat, MachOFile::cpuTypeX86_64), "x86.slice");
    EXPECT_EQ(identifierFor(fat, MachOFile::cpuTypeArm64), "arm.slice");
    EXPECT_EQ(identifierFor(fat, 0x12), "x86.slice");
    EXPECT_EQ(identifierFor(fixture::joinFat({armSlice}, dir / "armOnly"), MachOFile::cpuTypeX86_64),
              "arm.slice");
    // The x86 slice is chosen first and turns out to be unsigned. The signed arm slice next to it
    // must not be used instead, since its signature covers different code.
    EXPECT_EQ(identifierFor(fixture::joinFat({linked(Arch::x86_64, false), armSlice}, dir / "mixed"),
                            MachOFile::cpuTypeX86_64),
              "none");
    // Without an explicit host the result depends on the machine, but both slices are signed, so a
    // signature is found either way.
    EXPECT_TRUE(CodeSignature::read(fat, {}));
}

// Every cut of a signed file, thin or fat, loses part of what the headers promise.
TEST_F(CodeSignatureTest, TruncatedFilesAreUnsignedWithoutCrashing) {
    test::SignOptions options;
    options.signer = &developer;
    options.teamID = "T1";
    const std::string certSigned = signedCopy(Arch::arm64, options);
    const std::string fat = fixture::joinFat({linked(Arch::x86_64, true), certSigned}, dir / "fat");
    for (const std::string& source : {linked(Arch::x86_64, true), certSigned, fat}) {
        const std::string bytes = test::contentsOf(source);
        // Confirms that the uncut file is readable; without this, the failures expected below
        // would prove nothing.
        ASSERT_TRUE(CodeSignature::read(source, {}));
        const std::string copy = fixture::writeAll(dir / "cut", bytes);
        const auto location = fixture::signatureLocation(bytes);
        // Lengths run downwards because the one copy is shortened in place. Growing it again with
        // truncate would fill the end with zeros instead of the original bytes.
        for (size_t length = bytes.size(); length-- > 0;) {
            // Tries each length in the first 4096 bytes and in the 4096 from the start of the
            // signature, where the headers are, and elsewhere one in 61 to keep the run short.
            const bool interesting =
                length < 4096 ||
                (location && length >= location->dataOffset && length < location->dataOffset + 4096) ||
                length % 61 == 0;
            if (!interesting) continue;
            ASSERT_EQ(::truncate(copy.c_str(), static_cast<off_t>(length)), 0);
            EXPECT_FALSE(CodeSignature::read(copy, {})) << source << " cut at " << length;
        }
    }
}

TEST_F(CodeSignatureTest, CutSuperBlobsAreMalformed) {
    test::SignOptions options;
    options.signer = &developer;
    const auto blob = MachOFile::embeddedSignature(signedCopy(Arch::x86_64, options));
    ASSERT_TRUE(blob);
    // Offset 4 holds the superblob's own length. Cuts stop there because the data behind it may be
    // longer, and losing bytes past the declared length would not damage the blob.
    const uint32_t length = be32(std::string(blob->begin(), blob->end()), 4);
    for (size_t cut = 0; cut < length; ++cut)
        EXPECT_FALSE(CodeSignature::parse(std::span(blob->data(), cut), {})) << cut;
}

// Headers, counts and offsets pointing outside their container each make the file unsigned.
TEST_F(CodeSignatureTest, OutOfBoundsFieldsAreUnsigned) {
    test::SignOptions options;
    options.signer = &developer;
    options.teamID = "T1";
    options.infoPlist = "plist";
    const std::string original = test::contentsOf(signedCopy(Arch::x86_64, options));
    const auto location = fixture::signatureLocation(original);
    ASSERT_TRUE(location);
    const uint64_t super = location->dataOffset;
    // The first index entry's offset field is at 12 + 4 = 16 and counts from the start of the
    // superblob, not of the file.
    const uint64_t cd = super + be32(original, super + 16);
    // This file has no alternate directory, so its third index entry leads to the CMS wrapper.
    const uint64_t cmsWrapper = super + be32(original, super + 32);
    const uint64_t cdLength = be32(original, cd + 4);

    struct Case {
        const char* what;
        uint64_t at;
        uint32_t value;
        // Mach-O header and load command fields are little-endian, those inside the signature
        // big-endian.
        bool bigEndian;
    };
    // Each row breaks one field. An index offset of 4 points back into the superblob's header, an
    // identifier offset equal to the directory's length is the first byte outside it, and
    // 0x20090000 stores hash size 0x20 with type 9, outside the types 1 to 4 used above.
    const Case cases[] = {
        {"load command count", 16, 0xffffff, false},
        {"load commands size", 20, 0xfffffff0, false},
        {"signature command size", location->commandOffset + 4, 0xffff, false},
        {"signature offset", location->commandOffset + 8, 0xfffffff0, false},
        {"signature size", location->commandOffset + 12, 0x7fffffff, false},
        {"superblob magic", super, 0xfade0cc1, true},
        {"superblob length", super + 4, 0xffffffff, true},
        {"superblob count", super + 8, 0x1fffffff, true},
        {"index offset", super + 16, 0xfffffff0, true},
        {"index offset inside index", super + 16, 4, true},
        {"code directory length", cd + 4, 0xfffffff0, true},
        {"code directory cut short", cd + 4, 60, true},
        {"code directory version", cd + 8, 0x10000, true},
        {"hash offset", cd + 16, 0xffffff00, true},
        {"identifier offset", cd + 20, static_cast<uint32_t>(cdLength), true},
        {"special slot count", cd + 24, 0xffffffff, true},
        {"code slot count", cd + 28, 0x00ffffff, true},
        {"code limit", cd + 32, 0xffffffff, true},
        {"hash size and type", cd + 36, 0x20090000, true},
        {"team offset", cd + 48, 0xfffffff0, true},
        {"cms blob magic", cmsWrapper, 0xfade0b02, true},
        {"cms content", cmsWrapper + 8, 0x12345678, true},
    };
    const std::string path = dir / "field";
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the corruptions independent.
        std::string bytes = original;
        if (c.bigEndian)
            setBE32(bytes, c.at, c.value);
        else
            setLE32(bytes, c.at, c.value);
        fixture::writeAll(path, bytes);
        EXPECT_FALSE(CodeSignature::read(path, {})) << c.what;
    }
}

// Randomised corruption of every header and blob: any result is acceptable but a crash or an
// out-of-bounds read, which the sanitizer builds turn into failures.
TEST_F(CodeSignatureTest, RandomCorruptionNeverCrashes) {
    test::SignOptions options;
    options.signer = &developer;
    options.extraCertificates = {&root};
    options.teamID = "T1";
    const std::string certSigned = signedCopy(Arch::arm64, options);
    const std::string fat = fixture::joinFat({linked(Arch::x86_64, true), certSigned}, dir / "fat");
    std::mt19937 random(20240611);
    // Small values and values around the signed and unsigned 32-bit limits, where sums of offsets
    // and lengths tend to wrap.
    const uint32_t interesting[] = {0, 1, 7, 8, 12, 0x7fffffff, 0x80000000, 0xfffffff8, 0xffffffff};
    for (const std::string& source : {linked(Arch::x86_64, true), certSigned, fat}) {
        const std::string original = test::contentsOf(source);
        const std::string path = fixture::writeAll(dir / "fuzz", original);
        // One descriptor stays open for all the rounds, which patch four bytes in place instead of
        // rewriting the file each time.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto location = fixture::signatureLocation(original);
        const uint64_t blobStart = location ? location->dataOffset : 0;
        for (int round = 0; round < 1500; ++round) {
            std::string patch(4, '\0');
            uint64_t at = 0;
            // Half the rounds aim at the Mach-O headers, half at the signature's first blobs.
            if (round % 2 == 0 || !location)
                at = random() % 4096;
            else
                at = blobStart + random() % std::min<uint64_t>(location->dataSize, 2048);
            // Leaves room for four bytes, so the patch neither grows the file nor reads past the
            // original when it is undone.
            at = std::min<uint64_t>(at, original.size() - 4);
            // The patch is big-endian wherever it lands, so in the little-endian Mach-O headers a
            // 1 is read as 0x01000000.
            if (random() % 2)
                setBE32(patch, 0, interesting[random() % std::size(interesting)]);
            else
                setBE32(patch, 0, static_cast<uint32_t>(random()));
            ASSERT_EQ(::pwrite(fd, patch.data(), 4, static_cast<off_t>(at)), 4);
            const auto signature = CodeSignature::read(path, {});
            if (signature) {
                // At most two certificates were put into any of these files, so damage must not
                // make the reader report more.
                EXPECT_LE(signature->certificateCount, 2);
            }
            // Puts the original bytes back, so each round tests a single change.
            ASSERT_EQ(::pwrite(fd, original.data() + at, 4, static_cast<off_t>(at)), 4);
        }
        ::close(fd);
    }
}

} // namespace
} // namespace pelx
