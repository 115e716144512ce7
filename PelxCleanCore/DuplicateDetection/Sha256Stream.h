#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;

namespace pelx {

/// An incremental SHA-256 through OpenSSL's EVP interface, which uses the CPU's SHA extensions
/// where there are any. One object holds one digest context and is reused for many digests by
/// `restart`; it is not shared between threads (the hashing code keeps one per thread).
class Sha256Stream {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    /// Starts a new digest, forgetting anything fed before.
    void restart();
    void feed(std::span<const std::byte> bytes);
    /// Takes the state of `other`: from here on this digests what `other` was fed, then what
    /// this is fed. `other` is left as it was.
    void continueFrom(const Sha256Stream& other);
    /// The digest of everything fed since `restart`. Restart before feeding again.
    [[nodiscard]] Digest finish();

private:
    evp_md_ctx_st* context_;
};

} // namespace pelx
