#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelx::test {

/// Mach-O executables for signature tests, built at test time; nothing binary is kept in the
/// repository.
namespace MachOFixture {

enum class Arch { x86_64, arm64 };

/// A tiny program compiled by clang for macOS 11 on `arch` and linked by ld64.lld, either
/// ad-hoc signed by the linker or unsigned. Built once per process and kept under the test
/// run's temporary folder; nothing when clang or ld64.lld is missing (the caller skips).
[[nodiscard]] std::optional<std::string> executable(Arch arch, bool adHocSigned);

/// Why `executable` gives nothing here, for a test's skip message.
[[nodiscard]] std::string toolchainProblem();

/// Writes a fat (universal) file at `output` holding the thin files `slices` in order, each
/// aligned to 16 KiB. Returns `output`.
std::string joinFat(const std::vector<std::string>& slices, const std::string& output);

/// Writes `bytes` to `path`, replacing it. Returns `path`.
std::string writeAll(const std::string& path, const std::string& bytes);

/// File offset and size of the LC_CODE_SIGNATURE data of a thin little-endian 64-bit file.
struct SignatureLocation {
    uint64_t commandOffset = 0; ///< of the load command itself
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
};
[[nodiscard]] std::optional<SignatureLocation> signatureLocation(const std::string& bytes);

} // namespace MachOFixture
} // namespace pelx::test
