/*
 * Makes certificates in memory and replaces the signature at the end of a Mach-O file with one
 * built from `SignOptions`. `signMachO` works out the sizes first, patches the file's headers with
 * them, then hashes the pages into a CodeDirectory, signs that and appends the blobs. This order
 * matters because the patched headers lie inside the hashed pages. Signature fields are
 * big-endian, while the file's own header fields are patched in place.
 */
#include "Support/CodeSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <stdexcept>

#include "Support/FileChecks.h"
#include "Support/MachOFixture.h"

namespace pelx::test {

// Copies of a `TestCertificate` share one handle, so the key and certificate are freed once, with
// the last copy.
struct TestCertificate::Handle {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    ~Handle() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

TestCertificate TestCertificate::make(const std::optional<std::string>& commonName,
                                      const TestCertificate* issuer) {
    static long serial = 1;
    TestCertificate result;
    result.handle = std::make_shared<Handle>();
    Handle& h = *result.handle;
    h.key = EVP_EC_gen("P-256");
    h.certificate = X509_new();
    X509_set_version(h.certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(h.certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(h.certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(h.certificate), 3600L * 24 * 365);
    X509_NAME* subject = X509_get_subject_name(h.certificate);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Test Vendor"), -1, -1, 0);
    if (commonName)
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName->c_str()),
                                   static_cast<int>(commonName->size()), -1, 0);
    X509_set_issuer_name(h.certificate,
                         issuer ? X509_get_subject_name(issuer->handle->certificate) : subject);
    X509_set_pubkey(h.certificate, h.key);
    // Signing comes last because the signature covers the names, dates, serial and key set above.
    // An issuer lends its name and key during this call only.
    X509_sign(h.certificate, issuer ? issuer->handle->key : h.key, EVP_sha256());
    return result;
}

namespace {

void putBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}
void putBE64(std::string& out, uint64_t v) {
    putBE32(out, static_cast<uint32_t>(v >> 32));
    putBE32(out, static_cast<uint32_t>(v));
}
// These helpers copy in the host's byte order and through `memcpy`, since offsets in the string
// need not be aligned. The whole field must already lie inside the string.
void setLE32(std::string& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void setLE64(std::string& b, uint64_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
uint32_t le32(const std::string& b, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint64_t le64(const std::string& b, uint64_t at) {
    uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Type 3 is SHA-256 cut to its first 20 bytes. The length returned must agree with `hashSize`,
// from which offsets and the directory length are computed before any hash exists.
std::string hash(uint8_t type, const std::string& data) {
    const EVP_MD* md = type == 1 ? EVP_sha1() : type == 4 ? EVP_sha384() : EVP_sha256();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), type == 3 ? 20 : length);
}

uint8_t hashSize(uint8_t type) { return type == 2 ? 32 : type == 4 ? 48 : 20; }

std::string cmsSignature(const SignOptions& options, const std::string& content) {
    if (!options.signer) return {};
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (const TestCertificate* c : options.extraCertificates) sk_X509_push(extra, c->handle->certificate);
    BIO* data = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    int flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP;
    if (!options.carryCertificates) flags |= CMS_NOCERTS;
    // Extra certificates first, so the leaf is found as the signer's, not by position.
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, extra, data, CMS_PARTIAL | flags);
    // `CMS_PARTIAL` leaves the structure open, so the signer can still be added here; `CMS_final`
    // then digests the content and signs.
    CMS_add1_signer(cms, options.signer->handle->certificate, options.signer->handle->key, EVP_sha256(),
                    flags & ~CMS_DETACHED);
    BIO_reset(data);
    CMS_final(cms, data, nullptr, flags);
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &der);
    std::string result(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    BIO_free(data);
    // Frees only the stack; the certificates in it still belong to their handles.
    sk_X509_free(extra);
    return result;
}

std::string blob(uint32_t magic, const std::string& payload) {
    std::string out;
    putBE32(out, magic);
    putBE32(out, static_cast<uint32_t>(8 + payload.size()));
    return out + payload;
}

} // namespace

std::string signMachO(const std::string& input, const std::string& output, const SignOptions& options) {
    std::string file = contentsOf(input);
    const auto location = MachOFixture::signatureLocation(file);
    if (!location) throw std::runtime_error("no LC_CODE_SIGNATURE in " + input);
    const uint32_t codeLimit = location->dataOffset;
    file.resize(codeLimit);

    constexpr uint32_t pageShift = 12;
    // Rounds up so that a partial last page gets its own slot: a limit of 8193 gives 12288 >> 12 =
    // 3.
    const uint32_t codeSlots = (codeLimit + (1u << pageShift) - 1) >> pageShift;
    constexpr uint32_t specialSlots = 3;
    std::string requirements;
    putBE32(requirements, 0xfade0c01);
    putBE32(requirements, 12);
    putBE32(requirements, 0);
    const uint32_t identOffset = 88;
    // The strings follow the 88-byte fixed header, each with a closing zero. The 16-character
    // default identifier puts a team at 88 + 16 + 1 = 105; without a team, 105 is where the hashes
    // start.
    const uint32_t teamOffset =
        options.teamID ? identOffset + static_cast<uint32_t>(options.identifier.size()) + 1 : 0;
    const uint32_t stringsEnd = identOffset + static_cast<uint32_t>(options.identifier.size()) + 1 +
                                (options.teamID ? static_cast<uint32_t>(options.teamID->size()) + 1 : 0);
    const auto cdLength = [&](uint8_t type) {
        return stringsEnd + (specialSlots + codeSlots) * hashSize(type);
    };
    constexpr uint32_t cmsReserve = 16384;
    const uint32_t alternateBytes = options.alternateSha256 ? cdLength(2) + 8 : 0;
    // An upper bound, since the CMS length is not known yet: four index entries and the full
    // reserve are counted even if fewer bytes are used. With default options and 3 code slots the
    // directory takes 105 + 6 * 32 = 297 bytes, the sum is 16745, and rounding up to 16 gives
    // 16752.
    const uint32_t dataSize =
        (12 + 4 * 8 + cdLength(options.hashType) + alternateBytes + 12 + 8 + cmsReserve + 15) & ~15u;

    // The header covers the final signature size before the code pages are hashed.
    setLE32(file, location->commandOffset + 12, dataSize);
    const uint32_t commandCount = le32(file, 16);
    uint64_t at = 32;
    for (uint32_t i = 0; i < commandCount; ++i) {
        if (le32(file, at) == 0x19 && std::strncmp(file.data() + at + 8, "__LINKEDIT", 16) == 0) {
            const uint64_t fileOffset = le64(file, at + 40);
            // The segment must reach the end of the new signature; its size in memory is this
            // value rounded up to 16 KiB, so 20000 becomes 32768.
            const uint64_t fileSize = codeLimit + dataSize - fileOffset;
            setLE64(file, at + 48, fileSize);
            setLE64(file, at + 32, (fileSize + 0x3fff) & ~uint64_t{0x3fff});
        }
        at += le32(file, at + 4);
    }

    const auto codeDirectory = [&](uint8_t type) {
        const uint32_t size = hashSize(type);
        std::string cd;
        putBE32(cd, 0xfade0c02);
        putBE32(cd, cdLength(type));
        putBE32(cd, 0x20400);
        putBE32(cd, options.signer ? 0 : 0x2);
        // Points at code slot 0, past the special slots, which are found by counting backwards
        // from here.
        putBE32(cd, stringsEnd + specialSlots * size); // hashOffset
        putBE32(cd, identOffset);
        putBE32(cd, specialSlots);
        putBE32(cd, codeSlots);
        putBE32(cd, codeLimit);
        cd += static_cast<char>(size);
        cd += static_cast<char>(type);
        cd += '\0';
        cd += static_cast<char>(pageShift);
        putBE32(cd, 0); // spare2
        putBE32(cd, 0); // scatterOffset
        putBE32(cd, teamOffset);
        putBE32(cd, 0);         // spare3
        putBE64(cd, 0);         // codeLimit64
        putBE64(cd, 0);         // execSegBase
        putBE64(cd, codeLimit); // execSegLimit
        putBE64(cd, 0);         // execSegFlags
        cd += options.identifier + '\0';
        if (options.teamID) cd += *options.teamID + '\0';
        // Special slots lie below hashOffset in reverse order: slot 3, slot 2, slot 1.
        const std::string zeros(size, '\0');
        // An absent part still fills its slot with zeros, so the others keep their distance from
        // hashOffset.
        cd += options.codeResources ? hash(type, *options.codeResources) : zeros;
        cd += hash(type, requirements);
        cd += options.infoPlist ? hash(type, *options.infoPlist) : zeros;
        // `substr` stops at the end of the file, so a short last page is hashed without padding.
        for (uint32_t page = 0; page < codeSlots; ++page)
            cd += hash(type, file.substr(uint64_t{page} << pageShift, 1u << pageShift));
        return cd;
    };

    const std::string cd = codeDirectory(options.hashType);
    // The CMS covers the primary directory alone; the added "x" makes the signed digest differ
    // from that directory's.
    const std::string cms = blob(0xfade0b01, cmsSignature(options, options.signOtherBytes ? cd + "x" : cd));
    // `dataSize` is already part of the hashed bytes, so an oversized signature cannot be given
    // more room now.
    if (cms.size() > 8 + cmsReserve) throw std::runtime_error("CMS signature larger than reserved");
    std::vector<std::pair<uint32_t, std::string>> blobs{{0, cd}, {2, requirements}};
    if (options.alternateSha256) blobs.emplace_back(0x1000, codeDirectory(2));
    blobs.emplace_back(0x10000, cms);

    std::string index, body;
    // Offsets count from the start of the SuperBlob: with three blobs the first lies at 12 + 3 * 8
    // = 36 and, after a 297-byte directory, the second at 333.
    const uint32_t first = 12 + static_cast<uint32_t>(blobs.size()) * 8;
    for (const auto& [type, bytes] : blobs) {
        putBE32(index, type);
        putBE32(index, first + static_cast<uint32_t>(body.size()));
        body += bytes;
    }
    std::string super;
    putBE32(super, 0xfade0cc0);
    putBE32(super, first + static_cast<uint32_t>(body.size()));
    putBE32(super, static_cast<uint32_t>(blobs.size()));
    super += index + body;
    // The length field above counts just the used bytes; the padding fills the size already
    // announced in the load command.
    super.resize(dataSize, '\0');
    return MachOFixture::writeAll(output, file + super);
}

} // namespace pelx::test
