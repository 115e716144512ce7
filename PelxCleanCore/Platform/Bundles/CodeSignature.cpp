/*
 * Checks the code signature embedded in a Mach-O executable and reports the identity it carries.
 * read() fetches the signature bytes and parse() does the rest: it cuts the SuperBlob into blobs,
 * decodes the primary and alternate CodeDirectories, verifies the CMS signature over the primary
 * one, and compares special slot hashes with the bundle's files and the other blobs. Malformed
 * structure gives nothing, whereas a well-formed signature that does not hold gives a result with
 * valid false. Blobs and directories are views into the caller's bytes, which must outlive the
 * parse.
 */
#include "Platform/Bundles/CodeSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/Bundles/MachOFile.h"
#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint32_t superBlobMagic = 0xfade0cc0;
constexpr uint32_t codeDirectoryMagic = 0xfade0c02;
constexpr uint32_t requirementsMagic = 0xfade0c01;
constexpr uint32_t entitlementsMagic = 0xfade7171;
constexpr uint32_t derEntitlementsMagic = 0xfade7172;
constexpr uint32_t blobWrapperMagic = 0xfade0b01;

constexpr uint32_t slotCodeDirectory = 0;
constexpr uint32_t slotRequirements = 2;
constexpr uint32_t slotEntitlements = 5;
constexpr uint32_t slotDerEntitlements = 7;
constexpr uint32_t slotAlternateCodeDirectories = 0x1000; // up to five of them
constexpr uint32_t slotSignature = 0x10000;

// These number the hashes stored in front of a directory's hashOffset, not the SuperBlob's
// entries. 2, 5 and 7 match the slot numbers of the blobs they bind; 1 and 3 bind files outside
// the signature.
constexpr uint32_t specialInfoPlist = 1;
constexpr uint32_t specialRequirements = 2;
constexpr uint32_t specialResources = 3;
constexpr uint32_t specialEntitlements = 5;
constexpr uint32_t specialDerEntitlements = 7;

constexpr uint32_t flagAdHoc = 0x2;
// Versions from this one up to, but not including, versionLimit are accepted. The two after that
// mark where the header grows, so a field is read only from the version that has it.
constexpr uint32_t earliestVersion = 0x20001;
constexpr uint32_t versionLimit = 0x30000;
constexpr uint32_t versionWithTeam = 0x20200;
constexpr uint32_t versionWithCodeLimit64 = 0x20300;
constexpr uint64_t fixedHeaderBytes = 44;

// Info.plist files are a few KiB; CodeResources lists every resource of a bundle and can
// reach a few MiB for large applications.
constexpr uint64_t maximumInfoPlistBytes = 8u << 20;
constexpr uint64_t maximumResourcesBytes = 64u << 20;

using Bytes = std::span<const uint8_t>;

// Reads without a bounds check: the caller must have made sure that four bytes from `at` lie
// inside `b`.
uint32_t be32(Bytes b, uint64_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}
uint64_t be64(Bytes b, uint64_t at) { return (uint64_t{be32(b, at)} << 32) | be32(b, at + 4); }

/// One blob of the SuperBlob, as its own length field bounds it.
struct Blob {
    uint32_t type;
    Bytes bytes;
};

std::optional<std::vector<Blob>> superBlobEntries(Bytes data) {
    if (data.size() < 12 || be32(data, 0) != superBlobMagic) return std::nullopt;
    const uint64_t length = be32(data, 4);
    const uint64_t count = be32(data, 8);
    // Dividing the room left by the entry size bounds the count before the index is read: a length
    // of 28 leaves 16 bytes, so at most two entries.
    if (length < 12 || length > data.size() || count > (length - 12) / 8) return std::nullopt;
    // From here the blob's own length is the bound, so bytes that follow the SuperBlob in `data`
    // are out of reach.
    const Bytes blob = data.first(length);
    std::vector<Blob> entries;
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t type = be32(blob, 12 + i * 8);
        const uint64_t offset = be32(blob, 16 + i * 8);
        // A blob may not overlap the header or the index: with two entries the lowest offset is
        // 28. The 8 bytes required after it hold the magic and length, which lets later code read
        // the magic unchecked.
        if (offset < 12 + count * 8 || offset > length || length - offset < 8) return std::nullopt;
        const uint64_t size = be32(blob, offset + 4);
        if (size < 8 || size > length - offset) return std::nullopt;
        entries.push_back({type, blob.subspan(offset, size)});
    }
    return entries;
}

const Blob* find(const std::vector<Blob>& blobs, uint32_t type) {
    const auto it =
        std::find_if(blobs.begin(), blobs.end(), [type](const Blob& b) { return b.type == type; });
    // The pointer leads into `blobs` and holds only while that vector is unchanged. If a type
    // occurs twice, the first entry is the one found.
    return it == blobs.end() ? nullptr : &*it;
}

/// A NUL-terminated string that starts at `offset` and ends inside `blob`.
std::optional<std::string> cString(Bytes blob, uint64_t offset) {
    // Tested before the iterator is advanced, as moving it past the end would be undefined.
    if (offset >= blob.size()) return std::nullopt;
    const auto begin = blob.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, blob.end(), uint8_t{0});
    if (end == blob.end()) return std::nullopt;
    return std::string(begin, end);
}

// A decoded directory whose `bytes` still points into the SuperBlob. parseCodeDirectory()
// establishes that all hash slots lie inside `bytes`, and specialHash() relies on it.
struct CodeDirectory {
    Bytes bytes;
    uint32_t flags = 0;
    uint8_t hashType = 0;
    uint64_t hashSize = 0;
    uint64_t hashOffset = 0;
    uint64_t specialSlots = 0;
    std::string identifier;
    std::optional<std::string> teamID;

    /// The hash the directory records for special slot `slot`; empty when it has no such slot.
    [[nodiscard]] Bytes specialHash(uint32_t slot) const {
        if (slot == 0 || slot > specialSlots) return {};
        // Special slots count backwards from hashOffset: with hashOffset 300 and 32-byte hashes,
        // slot 1 starts at 268 and slot 3 at 204.
        return bytes.subspan(hashOffset - slot * hashSize, hashSize);
    }
};

uint64_t digestSize(uint8_t hashType) {
    switch (hashType) {
    case 1:
        return 20; // SHA-1
    case 2:
        return 32; // SHA-256
    case 3:
        return 20; // SHA-256 truncated to 20 bytes
    case 4:
        return 48; // SHA-384
    default:
        // Zero marks an unknown type, which parseCodeDirectory() refuses because it also refuses a
        // hash size of zero.
        return 0;
    }
}

std::optional<CodeDirectory> parseCodeDirectory(Bytes blob) {
    if (blob.size() < fixedHeaderBytes || be32(blob, 0) != codeDirectoryMagic) return std::nullopt;
    CodeDirectory cd;
    cd.bytes = blob;
    const uint32_t version = be32(blob, 8);
    if (version < earliestVersion || version >= versionLimit) return std::nullopt;
    cd.flags = be32(blob, 12);
    cd.hashOffset = be32(blob, 16);
    const uint64_t identOffset = be32(blob, 20);
    cd.specialSlots = be32(blob, 24);
    const uint64_t codeSlots = be32(blob, 28);
    uint64_t codeLimit = be32(blob, 32);
    cd.hashSize = blob[36];
    cd.hashType = blob[37];
    const uint8_t pageShift = blob[39];
    // The recorded size must be the one its type implies, so the slot arithmetic below never
    // divides by zero and digest() yields hashes of equal length.
    if (cd.hashSize == 0 || cd.hashSize != digestSize(cd.hashType)) return std::nullopt;

    // The header is only known to have 44 bytes so far, so each later field needs its own size
    // check.
    if (version >= versionWithTeam) {
        if (blob.size() < 52) return std::nullopt;
        if (const uint64_t teamOffset = be32(blob, 48); teamOffset != 0) {
            cd.teamID = cString(blob, teamOffset);
            // A team offset of zero means no team, but an offset that leads to no terminated text
            // makes the whole directory malformed.
            if (!cd.teamID) return std::nullopt;
        }
    }
    if (version >= versionWithCodeLimit64) {
        if (blob.size() < 64) return std::nullopt;
        // A nonzero 64-bit limit replaces the 32-bit one, which cannot express code of 4 GiB or
        // more.
        if (const uint64_t limit64 = be64(blob, 56); limit64 != 0) codeLimit = limit64;
    }
    auto identifier = cString(blob, identOffset);
    if (!identifier) return std::nullopt;
    cd.identifier = std::move(*identifier);

    // Hash slots: special ones below hashOffset, code ones from it, all inside the blob.
    if (cd.specialSlots > cd.hashOffset / cd.hashSize) return std::nullopt;
    // The line above keeps this subtraction from wrapping. With hashOffset 200 and five 32-byte
    // slots the first would start at 40, inside the 44-byte header, and is refused; hashOffset 204
    // just fits.
    if (cd.hashOffset - cd.specialSlots * cd.hashSize < fixedHeaderBytes) return std::nullopt;
    // The minimum keeps the unsigned subtraction from wrapping when hashOffset lies beyond the
    // blob, a case the second condition then refuses.
    if (codeSlots > (blob.size() - std::min<uint64_t>(cd.hashOffset, blob.size())) / cd.hashSize ||
        cd.hashOffset > blob.size())
        return std::nullopt;
    if (pageShift >= 32) return std::nullopt;
    // One hash covers one page, the last possibly partial: a limit of 10000 with a shift of 12
    // gives (10000 + 4095) >> 12, so 3 slots. A shift of 0 means one hash for all the code.
    const uint64_t expectedSlots =
        pageShift == 0 ? (codeLimit > 0 ? 1 : 0) : (codeLimit + (uint64_t{1} << pageShift) - 1) >> pageShift;
    if (codeSlots != expectedSlots) return std::nullopt;
    return cd;
}

std::vector<uint8_t> digest(uint8_t hashType, Bytes data) {
    // Type 3 shares SHA-256 with type 2 and is cut to 20 bytes by the resize below. Unknown types
    // do not get here, since parseCodeDirectory() refuses them.
    const EVP_MD* md = hashType == 1 ? EVP_sha1() : hashType == 4 ? EVP_sha384() : EVP_sha256();
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // An empty result on failure cannot equal a recorded hash, so the comparison in
    // specialSlotsMatch() fails too.
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1) return {};
    out.resize(std::min<uint64_t>(length, digestSize(hashType)));
    return out;
}

bool isZero(Bytes hash) {
    return std::all_of(hash.begin(), hash.end(), [](uint8_t b) { return b == 0; });
}

/// Whether the special slots the directory sets match what they bind. A slot that is absent
/// or all zero binds nothing; one that is set binds its component, which must then exist.
bool specialSlotsMatch(const CodeDirectory& cd, const std::vector<Blob>& blobs,
                       const CodeSignature::BoundFiles& bound) {
    struct Binding {
        uint32_t slot;
        std::optional<std::vector<uint8_t>> actual;
    };
    const auto fileHash = [&](const std::string& path,
                              uint64_t limit) -> std::optional<std::vector<uint8_t>> {
        if (path.empty()) return std::nullopt;
        const auto contents = RegularFile::read(path, limit);
        if (!contents) return std::nullopt;
        // The directory's own hash type is used, so the same file is hashed anew for each
        // directory that binds it.
        return digest(cd.hashType,
                      Bytes(reinterpret_cast<const uint8_t*>(contents->data()), contents->size()));
    };
    const auto blobHash = [&](uint32_t type) -> std::optional<std::vector<uint8_t>> {
        const Blob* blob = find(blobs, type);
        if (!blob) return std::nullopt;
        return digest(cd.hashType, blob->bytes);
    };
    for (const uint32_t slot : {specialInfoPlist, specialRequirements, specialResources, specialEntitlements,
                                specialDerEntitlements}) {
        const Bytes recorded = cd.specialHash(slot);
        // This skip comes before any file is read, so a component the directory does not bind may
        // be missing or unreadable without harm.
        if (recorded.empty() || isZero(recorded)) continue;
        std::optional<std::vector<uint8_t>> actual;
        switch (slot) {
        case specialInfoPlist:
            actual = fileHash(bound.infoPlist, maximumInfoPlistBytes);
            break;
        case specialResources:
            actual = fileHash(bound.codeResources, maximumResourcesBytes);
            break;
        case specialRequirements:
            actual = blobHash(slotRequirements);
            break;
        case specialEntitlements:
            actual = blobHash(slotEntitlements);
            break;
        default:
            actual = blobHash(slotDerEntitlements);
            break;
        }
        // A component that is missing or over its size limit has no actual hash and counts as a
        // mismatch.
        if (!actual || !std::equal(recorded.begin(), recorded.end(), actual->begin(), actual->end()))
            return false;
    }
    return true;
}

struct CmsDeleter {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct CertificatesDeleter {
    // The certificates come with a reference each, so the stack and its elements are released
    // together.
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_pop_free(certificates, X509_free); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};

std::optional<std::string> commonName(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    if (!subject) return std::nullopt;
    // The last common name is the most specific one, as certificate tools show it.
    int index = -1;
    // Each search resumes after the last hit and ends at a negative index, which leaves `index` at
    // the final common name, or at -1 if there is none.
    for (int next = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); next >= 0;
         next = X509_NAME_get_index_by_NID(subject, NID_commonName, next))
        index = next;
    if (index < 0) return std::nullopt;
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // The conversion allocates the buffer, which has to go back through OPENSSL_free once copied;
    // a negative length means it failed.
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) return std::nullopt;
    std::string name(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

/// Reads the CMS signature into `signature` and says whether it verifies over the primary
/// CodeDirectory; nothing when the blob is no CMS signed-data structure.
std::optional<bool> readCms(Bytes der, const CodeDirectory& primary, CodeSignature& signature) {
    const unsigned char* cursor = der.data();
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> cms(
        d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return std::nullopt;

    const std::unique_ptr<STACK_OF(X509), CertificatesDeleter> certificates(CMS_get1_certs(cms.get()));
    signature.certificateCount = certificates ? sk_X509_num(certificates.get()) : 0;
    // Borrowed from the CMS structure, unlike the certificates above, so it must not be freed
    // here.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    if (signers && sk_CMS_SignerInfo_num(signers) > 0) {
        CMS_SignerInfo* first = sk_CMS_SignerInfo_value(signers, 0);
        for (int i = 0; i < signature.certificateCount; ++i) {
            X509* certificate = sk_X509_value(certificates.get(), i);
            // The certificates come in no set order, so the leaf is the one that matches the first
            // signer's identifier. If none matches, the name stays unset and verification still
            // goes ahead.
            if (CMS_SignerInfo_cert_cmp(first, certificate) == 0) {
                signature.leafCommonName = commonName(certificate);
                break;
            }
        }
    }
    // The content is read through a pass-through filter: handed a memory BIO directly, CMS_verify
    // makes a private copy of it that it leaks when a damaged signature fails early.
    BIO* memory = BIO_new_mem_buf(primary.bytes.data(), static_cast<int>(primary.bytes.size()));
    BIO* filter = BIO_new(BIO_f_null());
    if (!memory || !filter) {
        // The two are not chained yet, so each is freed by itself; BIO_free accepts null.
        // Returning false rather than nothing keeps the parsed details, with the signature counted
        // as not holding.
        BIO_free(memory);
        BIO_free(filter);
        return false;
    }
    // The filter heads the chain, so freeing it with BIO_free_all releases the memory BIO as well.
    const std::unique_ptr<BIO, BioDeleter> content(BIO_push(filter, memory));
    // The directory is passed as detached content, and CMS_BINARY keeps its bytes from being
    // converted as text. The signer's certificate is not checked against a store, hence the null
    // one: true means the signature fits these bytes, not that its issuer is known.
    return CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                      CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
}

} // namespace

std::optional<CodeSignature> CodeSignature::parse(std::span<const uint8_t> superBlob,
                                                  const BoundFiles& bound) {
    const auto blobs = superBlobEntries(superBlob);
    if (!blobs) return std::nullopt;
    const Blob* primaryBlob = find(*blobs, slotCodeDirectory);
    if (!primaryBlob) return std::nullopt;
    const auto primary = parseCodeDirectory(primaryBlob->bytes);
    if (!primary) return std::nullopt;

    std::vector<CodeDirectory> directories{*primary};
    // Covers slots 0x1000 to 0x1004. An absent one is passed over, but one that is present and
    // malformed makes the whole signature malformed.
    for (uint32_t slot = slotAlternateCodeDirectories; slot < slotAlternateCodeDirectories + 5; ++slot) {
        const Blob* blob = find(*blobs, slot);
        if (!blob) continue;
        auto alternate = parseCodeDirectory(blob->bytes);
        if (!alternate) return std::nullopt;
        directories.push_back(std::move(*alternate));
    }
    const auto magicIs = [&](uint32_t slot, uint32_t magic) {
        const Blob* blob = find(*blobs, slot);
        // An absent blob passes, since all four are optional here; a blob under the wrong magic
        // refuses the signature.
        return !blob || be32(blob->bytes, 0) == magic;
    };
    if (!magicIs(slotRequirements, requirementsMagic) || !magicIs(slotEntitlements, entitlementsMagic) ||
        !magicIs(slotDerEntitlements, derEntitlementsMagic) || !magicIs(slotSignature, blobWrapperMagic))
        return std::nullopt;

    CodeSignature signature;
    signature.identifier = primary->identifier;
    signature.teamID = primary->teamID;
    // An ad-hoc signature has no signer, so its flag stands in for the CMS check. If there is CMS
    // data, its outcome below replaces this value, whatever the flag says.
    bool signatureHolds = (primary->flags & flagAdHoc) != 0;
    // The first 8 bytes are the wrapper's magic and length. A wrapper with nothing after them
    // counts as no CMS signature.
    if (const Blob* wrapper = find(*blobs, slotSignature); wrapper && wrapper->bytes.size() > 8) {
        const auto verified = readCms(wrapper->bytes.subspan(8), *primary, signature);
        // OpenSSL queues errors per thread; clearing them keeps a failed check here from showing
        // up in later, unrelated calls.
        ERR_clear_error();
        if (!verified) return std::nullopt;
        signatureHolds = *verified;
    }
    // Every directory has to match, not just the primary one. The order of the operands also
    // spares reading the bundle's files when the signature already fails.
    signature.valid =
        signatureHolds && std::all_of(directories.begin(), directories.end(),
                                      [&](const auto& cd) { return specialSlotsMatch(cd, *blobs, bound); });
    return signature;
}

std::optional<CodeSignature> CodeSignature::read(const std::string& executable, const BoundFiles& bound) {
    const auto bytes = MachOFile::embeddedSignature(executable);
    if (!bytes) return std::nullopt;
    // `bytes` lives until parse() returns, which is long enough because the result holds copies
    // and no views.
    return parse(*bytes, bound);
}

} // namespace pelx
