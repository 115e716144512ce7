/*
 * Keeps one OpenSSL digest context for many digests: the constructor allocates it and starts the
 * first digest, and copying a partly fed state lets several digests share a common beginning
 * without hashing it again.
 */
#include "DuplicateDetection/Sha256Stream.h"

#include <new>
#include <openssl/evp.h>

namespace pelx {

namespace {

// Fetched once: an explicit fetch spares every digest the provider lookup of EVP_sha256().
const EVP_MD* sha256Algorithm() {
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || sha256Algorithm() == nullptr) throw std::bad_alloc();
    restart();
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(context_); }

void Sha256Stream::restart() { EVP_DigestInit_ex(context_, sha256Algorithm(), nullptr); }

void Sha256Stream::feed(std::span<const std::byte> bytes) {
    EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

// The copy replaces whatever this context held, so no `restart` is needed before it.
void Sha256Stream::continueFrom(const Sha256Stream& other) {
    if (EVP_MD_CTX_copy_ex(context_, other.context_) != 1) throw std::bad_alloc();
}

Sha256Stream::Digest Sha256Stream::finish() {
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    return digest;
}

} // namespace pelx
